#pragma once

#include "quillmar_export.h"
#include "theme/color_scheme.h"
#include "theme/portal_palette.h"
#include "theme/text_style.h"

#include <QtCore/QStringList>

// The application's one light theme, seeded by the role palette: the generated colour scheme
// with the palette's overrides, and the text styles and component constants of every view.
class QUILLMAR_EXPORT AppTheme {
public:
    enum class Text {
        DisplayLarge,
        DisplayMedium,
        DisplaySmall,
        HeadlineLarge,
        HeadlineMedium,
        HeadlineSmall,
        TitleLarge,
        TitleMedium,
        TitleSmall,
        BodyLarge,
        BodyMedium,
        BodySmall,
        LabelLarge,
        LabelMedium,
        LabelSmall,
    };

    static constexpr const char *kFontFamily = "Roboto";
    static constexpr QRgb kPageBackground = 0xFFF4F7FB;
    static constexpr QRgb kTitleText = 0xFF18213A;
    static constexpr QRgb kMutedText = 0xFF69738D;
    static constexpr QRgb kFieldFill = 0xFFFFFFFF;
    static constexpr QRgb kFieldBorder = 0xFFE4E8F2;
    static constexpr double kFieldRadius = 16;
    static constexpr double kFieldBorderWidth = 1;
    static constexpr double kFieldFocusedBorderWidth = 1.5;
    static constexpr double kButtonHeight = 56;
    static constexpr double kButtonRadius = 16;
    static constexpr QRgb kOnButton = 0xFFFFFFFF;
    static constexpr QRgb kNavigationBackground = 0xFFFFFFFF;
    static constexpr int kNavigationSelectedLabelWeight = 800;
    static constexpr int kNavigationLabelWeight = 600;

    static AppTheme forRoles(const QStringList &roles);
    static AppTheme forPalette(const PortalPalette &palette);

    // Palette and scheme interpolated together, as the theme change animates them.
    AppTheme lerp(const AppTheme &other, double t) const;

    const PortalPalette &palette() const { return m_palette; }
    const ColorScheme &scheme() const { return m_scheme; }
    TextStyle textStyle(Text text) const;
    TextStyle buttonLabel() const;

    friend bool operator==(const AppTheme &, const AppTheme &) = default;

private:
    AppTheme(const PortalPalette &palette, const ColorScheme &scheme) : m_palette(palette), m_scheme(scheme) {}

    PortalPalette m_palette;
    ColorScheme m_scheme;
};
