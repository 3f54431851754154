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
        // The application's own scale, as its screens set their text: dialog and screen titles
        // down to the small capitals of a sidebar heading.
        Headline,
        Title,
        SectionTitle,
        Subtitle,
        CardTitle,
        Lead,
        Body,
        Label,
        Caption,
        Footnote,
        Overline,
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

    // Colours the screens share beyond the scheme: status marks, notice and offline banners,
    // the sign-in page's brand colours and the dark sidebar's inks. Fixed, whatever the role.
    static constexpr QRgb kWarningText = 0xFF8A5A00;
    static constexpr QRgb kWarningFill = 0xFFFFF4D6;
    static constexpr QRgb kNoticeFill = 0xFFFFF4DB;
    static constexpr QRgb kNoticeIcon = 0xFF9A6200;
    static constexpr QRgb kErrorText = 0xFFB42318;
    static constexpr QRgb kErrorFill = 0xFFFFE9E7;
    static constexpr QRgb kSuccessMark = 0xFF1E8E4E;
    static constexpr QRgb kPositiveMark = 0xFF2BAA78;
    static constexpr QRgb kGrantedMark = 0xFF2E7D32;
    static constexpr QRgb kPendingMark = 0xFFD98A00;
    static constexpr QRgb kSafeText = 0xFF16734F;
    static constexpr QRgb kBrandBlue = 0xFF3157D5;
    static constexpr QRgb kBrandGold = 0xFFF3B544;
    static constexpr QRgb kBrandNavy = 0xFF1B315B;
    static constexpr QRgb kOnDarkText = 0xFFC9D3E6;
    static constexpr QRgb kOnDarkDivider = 0x1FFFFFFF;
    static constexpr QRgb kOnDeepSoft = 0xFFDCE4FF;
    static constexpr QRgb kHoverFill = 0xFFF1F4FA;
    static constexpr QRgb kSidebarMuted = 0xFF91A2B4;
    static constexpr QRgb kSidebarIcon = 0xFFB8C5D3;
    static constexpr QRgb kSidebarText = 0xFFEDF3F8;

    // Steps for margins, paddings and gaps, from a hairline to a page's outer margin.
    static constexpr int kSpacing3XS = 2;
    static constexpr int kSpacing2XS = 4;
    static constexpr int kSpacingXS = 6;
    static constexpr int kSpacingS = 8;
    static constexpr int kSpacingM = 10;
    static constexpr int kSpacingL = 12;
    static constexpr int kSpacingXL = 14;
    static constexpr int kSpacing2XL = 16;
    static constexpr int kSpacing3XL = 20;
    static constexpr int kSpacing4XL = 24;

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
