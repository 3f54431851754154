/*
 * Generates a light colour scheme from one seed colour and blends two schemes. light reads each
 * role at a fixed tone of one of the core palette's six tonal palettes. lerp walks the roles()
 * list of member pointers, so every listed colour is interpolated without naming the fields one by
 * one.
 */
#include "theme/color_scheme.h"

#include "theme/color_lerp.h"
#include "theme/hct/core_palette.h"

const std::array<ColorScheme::Role, ColorScheme::kRoleCount> &ColorScheme::roles()
{
    // One entry per colour field, in declaration order, and exactly kRoleCount of them. A field
    // left out here is never assigned by lerp and keeps a default, invalid QColor in the blended
    // scheme.
    static constexpr std::array<Role, kRoleCount> all{
        &ColorScheme::primary,
        &ColorScheme::onPrimary,
        &ColorScheme::primaryContainer,
        &ColorScheme::onPrimaryContainer,
        &ColorScheme::secondary,
        &ColorScheme::onSecondary,
        &ColorScheme::secondaryContainer,
        &ColorScheme::onSecondaryContainer,
        &ColorScheme::tertiary,
        &ColorScheme::onTertiary,
        &ColorScheme::tertiaryContainer,
        &ColorScheme::onTertiaryContainer,
        &ColorScheme::error,
        &ColorScheme::onError,
        &ColorScheme::errorContainer,
        &ColorScheme::onErrorContainer,
        &ColorScheme::background,
        &ColorScheme::onBackground,
        &ColorScheme::surface,
        &ColorScheme::onSurface,
        &ColorScheme::surfaceVariant,
        &ColorScheme::onSurfaceVariant,
        &ColorScheme::outline,
        &ColorScheme::outlineVariant,
        &ColorScheme::shadow,
        &ColorScheme::scrim,
        &ColorScheme::inverseSurface,
        &ColorScheme::onInverseSurface,
        &ColorScheme::inversePrimary,
        &ColorScheme::surfaceTint,
    };
    return all;
}

ColorScheme ColorScheme::light(QRgb seed)
{
    const hct::CorePalette core = hct::CorePalette::of(seed);
    const auto tone = [](const hct::TonalPalette &palette, double value) {
        return QColor::fromRgba(palette.tone(value));
    };
    ColorScheme scheme;
    // The four accent families share one pattern: the colour at tone 40, its on-colour at 100, its
    // container at 90 and the container's on-colour at 10. This puts each colour and its on-colour
    // far apart on the tone scale.
    scheme.primary = tone(core.primary, 40);
    scheme.onPrimary = tone(core.primary, 100);
    scheme.primaryContainer = tone(core.primary, 90);
    scheme.onPrimaryContainer = tone(core.primary, 10);
    scheme.secondary = tone(core.secondary, 40);
    scheme.onSecondary = tone(core.secondary, 100);
    scheme.secondaryContainer = tone(core.secondary, 90);
    scheme.onSecondaryContainer = tone(core.secondary, 10);
    scheme.tertiary = tone(core.tertiary, 40);
    scheme.onTertiary = tone(core.tertiary, 100);
    scheme.tertiaryContainer = tone(core.tertiary, 90);
    scheme.onTertiaryContainer = tone(core.tertiary, 10);
    scheme.error = tone(core.error, 40);
    scheme.onError = tone(core.error, 100);
    scheme.errorContainer = tone(core.error, 90);
    scheme.onErrorContainer = tone(core.error, 10);
    scheme.background = tone(core.neutral, 99);
    scheme.onBackground = tone(core.neutral, 10);
    scheme.surface = tone(core.neutral, 99);
    scheme.onSurface = tone(core.neutral, 10);
    scheme.surfaceVariant = tone(core.neutralVariant, 90);
    scheme.onSurfaceVariant = tone(core.neutralVariant, 30);
    scheme.outline = tone(core.neutralVariant, 50);
    scheme.outlineVariant = tone(core.neutralVariant, 80);
    scheme.shadow = tone(core.neutral, 0);
    scheme.scrim = tone(core.neutral, 0);
    scheme.inverseSurface = tone(core.neutral, 20);
    scheme.onInverseSurface = tone(core.neutral, 95);
    scheme.inversePrimary = tone(core.primary, 80);
    // A copy, not a link: assigning primary afterwards, as AppTheme::forPalette does, leaves
    // surfaceTint at this generated colour.
    scheme.surfaceTint = scheme.primary;
    return scheme;
}

ColorScheme ColorScheme::lerp(const ColorScheme &other, double t) const
{
    ColorScheme result;
    for (const Role role : roles())
        result.*role = quillmar::lerpColor(this->*role, other.*role, t);
    return result;
}
