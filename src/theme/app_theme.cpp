/*
 * Builds the application theme from a role palette and hands out its text styles. forRoles turns a
 * role list into a palette for forPalette. forPalette seeds a generated light scheme with the
 * palette's primary, then overwrites a few roles with palette colours. lerp blends two themes for
 * the animated change. Most text styles take the scheme's onSurface, so they follow that blend,
 * while the constant colours do not.
 */
#include "theme/app_theme.h"

AppTheme AppTheme::forRoles(const QStringList &roles)
{
    return forPalette(PortalPalette::forRoles(roles));
}

AppTheme AppTheme::forPalette(const PortalPalette &palette)
{
    // Roles that are not overwritten below keep their generated tones. surfaceTint was copied from
    // the generated primary inside light(), so it does not become the palette's primary.
    // Background stays the generated neutral while surface turns pure white.
    ColorScheme scheme = ColorScheme::light(palette.primary().rgba());
    scheme.surface = QColor::fromRgba(0xFFFFFFFF);
    scheme.primary = palette.primary();
    scheme.onPrimary = QColor::fromRgba(0xFFFFFFFF);
    scheme.primaryContainer = palette.container();
    scheme.onPrimaryContainer = palette.onContainer();
    // Secondary repeats the palette primary, but onSecondary and the secondary containers stay
    // generated from the seed.
    scheme.secondary = palette.primary();
    return AppTheme(palette, scheme);
}

AppTheme AppTheme::lerp(const AppTheme &other, double t) const
{
    // Both halves take the same t, so palette and scheme stay in step, and textStyle on the
    // blended theme reads the blended onSurface.
    return AppTheme(m_palette.lerp(other.m_palette, t), m_scheme.lerp(other.m_scheme, t));
}

TextStyle AppTheme::textStyle(Text text) const
{
    // The toolkit's 2021 type scale in the scheme's on-surface colour, with the application's
    // own display, headline, title and body styles in place of four of them.
    const QColor ink = m_scheme.onSurface;
    const QColor title = QColor::fromRgba(kTitleText);
    switch (text) {
    case Text::DisplayLarge:
        return TextStyle::make(57, 400, ink, 1.12, -0.25);
    case Text::DisplayMedium:
        return TextStyle::make(45, 400, ink, 1.16);
    case Text::DisplaySmall:
        return TextStyle::make(34, 800, title, 1.12);
    case Text::HeadlineLarge:
        return TextStyle::make(32, 400, ink, 1.25);
    case Text::HeadlineMedium:
        return TextStyle::make(25, 800, title, 1.29);
    case Text::HeadlineSmall:
        return TextStyle::make(24, 400, ink, 1.33);
    case Text::TitleLarge:
        return TextStyle::make(19, 700, title, 1.27);
    case Text::TitleMedium:
        return TextStyle::make(16, 500, ink, 1.5, 0.15);
    case Text::TitleSmall:
        return TextStyle::make(14, 500, ink, 1.43, 0.1);
    case Text::BodyLarge:
        return TextStyle::make(16, 400, QColor::fromRgba(kMutedText), 1.5, 0.5);
    case Text::BodyMedium:
        return TextStyle::make(14, 400, ink, 1.43, 0.25);
    case Text::BodySmall:
        return TextStyle::make(12, 400, ink, 1.33, 0.4);
    case Text::LabelLarge:
        return TextStyle::make(14, 500, ink, 1.43, 0.1);
    case Text::LabelMedium:
        return TextStyle::make(12, 500, ink, 1.33, 0.5);
    case Text::LabelSmall:
        return TextStyle::make(11, 500, ink, 1.45, 0.5);
    // The application's scale keeps the font's own line spacing and no letter spacing, as the
    // screens always set their text; its colour is the toolkit's, which a themed text keeps.
    case Text::Headline:
        return TextStyle::make(22, 700, ink);
    case Text::Title:
        return TextStyle::make(20, 700, ink);
    case Text::SectionTitle:
        return TextStyle::make(18, 700, ink);
    case Text::Subtitle:
        return TextStyle::make(17, 700, ink);
    case Text::CardTitle:
        return TextStyle::make(16, 700, ink);
    case Text::Lead:
        return TextStyle::make(15, 400, ink);
    case Text::Body:
        return TextStyle::make(14, 400, ink);
    case Text::Label:
        return TextStyle::make(14, 600, ink);
    case Text::Caption:
        return TextStyle::make(13, 400, ink);
    case Text::Footnote:
        return TextStyle::make(12, 400, ink);
    case Text::Overline:
        return TextStyle::make(11, 700, ink);
    }
    // Only a value outside the enumerators reaches this line, since each case above returns; it
    // falls back to the Body style.
    return TextStyle::make(14, 400, ink);
}

TextStyle AppTheme::buttonLabel() const
{
    // A constant white rather than a scheme role, so the label keeps its colour during a theme
    // blend.
    return TextStyle::make(16, 700, QColor::fromRgba(kOnButton));
}
