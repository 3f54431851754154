/*
 * Exposes the app theme to QML as a singleton: roles go in, and the palette, colour scheme, text
 * styles and fixed design constants come out. Setting roles resolves a target AppTheme; when the
 * target differs, m_current is animated from the theme on screen toward it. Every step emits
 * themeChanged, so all theme-dependent properties update together. Getters that read AppTheme's
 * constants are static and marked CONSTANT, while getters that read m_current are re-read on
 * themeChanged. animatingChanged brackets a change: it fires when a change starts from rest and
 * when it finishes.
 */
#pragma once

#include "quillmar_export.h"
#include "theme/app_theme.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// A forward declaration is enough here because only a pointer is held.
class QVariantAnimation;

// The theme as QML sees it (`Theme`). Setting `roles` to a list whose palette differs from the
// current one recolours over 380 ms (ease-out cubic) from the colours on screen, also when a
// previous change is still running. Text styles and component constants follow the theme.
class QUILLMAR_EXPORT ThemeState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles NOTIFY rolesChanged)
    Q_PROPERTY(PortalPalette palette READ palette NOTIFY themeChanged)
    Q_PROPERTY(ColorScheme scheme READ scheme NOTIFY themeChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(int changeDuration READ changeDuration CONSTANT)

    Q_PROPERTY(TextStyle displayLarge READ displayLarge NOTIFY themeChanged)
    Q_PROPERTY(TextStyle displayMedium READ displayMedium NOTIFY themeChanged)
    Q_PROPERTY(TextStyle displaySmall READ displaySmall NOTIFY themeChanged)
    Q_PROPERTY(TextStyle headlineLarge READ headlineLarge NOTIFY themeChanged)
    Q_PROPERTY(TextStyle headlineMedium READ headlineMedium NOTIFY themeChanged)
    Q_PROPERTY(TextStyle headlineSmall READ headlineSmall NOTIFY themeChanged)
    Q_PROPERTY(TextStyle titleLarge READ titleLarge NOTIFY themeChanged)
    Q_PROPERTY(TextStyle titleMedium READ titleMedium NOTIFY themeChanged)
    Q_PROPERTY(TextStyle titleSmall READ titleSmall NOTIFY themeChanged)
    Q_PROPERTY(TextStyle bodyLarge READ bodyLarge NOTIFY themeChanged)
    Q_PROPERTY(TextStyle bodyMedium READ bodyMedium NOTIFY themeChanged)
    Q_PROPERTY(TextStyle bodySmall READ bodySmall NOTIFY themeChanged)
    Q_PROPERTY(TextStyle labelLarge READ labelLarge NOTIFY themeChanged)
    Q_PROPERTY(TextStyle labelMedium READ labelMedium NOTIFY themeChanged)
    Q_PROPERTY(TextStyle labelSmall READ labelSmall NOTIFY themeChanged)
    Q_PROPERTY(TextStyle headline READ headline NOTIFY themeChanged)
    Q_PROPERTY(TextStyle title READ title NOTIFY themeChanged)
    Q_PROPERTY(TextStyle sectionTitle READ sectionTitle NOTIFY themeChanged)
    Q_PROPERTY(TextStyle subtitle READ subtitle NOTIFY themeChanged)
    Q_PROPERTY(TextStyle cardTitle READ cardTitle NOTIFY themeChanged)
    Q_PROPERTY(TextStyle lead READ lead NOTIFY themeChanged)
    Q_PROPERTY(TextStyle body READ body NOTIFY themeChanged)
    Q_PROPERTY(TextStyle label READ label NOTIFY themeChanged)
    Q_PROPERTY(TextStyle caption READ caption NOTIFY themeChanged)
    Q_PROPERTY(TextStyle footnote READ footnote NOTIFY themeChanged)
    Q_PROPERTY(TextStyle overline READ overline NOTIFY themeChanged)
    Q_PROPERTY(TextStyle buttonLabel READ buttonLabel CONSTANT)

    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QColor titleText READ titleText CONSTANT)
    Q_PROPERTY(QColor mutedText READ mutedText CONSTANT)
    Q_PROPERTY(QColor fieldFill READ fieldFill CONSTANT)
    Q_PROPERTY(QColor fieldBorder READ fieldBorder CONSTANT)
    Q_PROPERTY(double fieldRadius READ fieldRadius CONSTANT)
    Q_PROPERTY(double fieldBorderWidth READ fieldBorderWidth CONSTANT)
    Q_PROPERTY(double fieldFocusedBorderWidth READ fieldFocusedBorderWidth CONSTANT)
    Q_PROPERTY(double buttonHeight READ buttonHeight CONSTANT)
    Q_PROPERTY(double buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(QColor onButton READ onButton CONSTANT)
    Q_PROPERTY(QColor navigationBackground READ navigationBackground CONSTANT)
    Q_PROPERTY(int navigationSelectedLabelWeight READ navigationSelectedLabelWeight CONSTANT)
    Q_PROPERTY(int navigationLabelWeight READ navigationLabelWeight CONSTANT)
    Q_PROPERTY(QColor warningText READ warningText CONSTANT)
    Q_PROPERTY(QColor warningFill READ warningFill CONSTANT)
    Q_PROPERTY(QColor noticeFill READ noticeFill CONSTANT)
    Q_PROPERTY(QColor noticeIcon READ noticeIcon CONSTANT)
    Q_PROPERTY(QColor errorText READ errorText CONSTANT)
    Q_PROPERTY(QColor errorFill READ errorFill CONSTANT)
    Q_PROPERTY(QColor successMark READ successMark CONSTANT)
    Q_PROPERTY(QColor positiveMark READ positiveMark CONSTANT)
    Q_PROPERTY(QColor grantedMark READ grantedMark CONSTANT)
    Q_PROPERTY(QColor pendingMark READ pendingMark CONSTANT)
    Q_PROPERTY(QColor safeText READ safeText CONSTANT)
    Q_PROPERTY(QColor brandBlue READ brandBlue CONSTANT)
    Q_PROPERTY(QColor brandGold READ brandGold CONSTANT)
    Q_PROPERTY(QColor brandNavy READ brandNavy CONSTANT)
    Q_PROPERTY(QColor onDarkText READ onDarkText CONSTANT)
    Q_PROPERTY(QColor onDarkDivider READ onDarkDivider CONSTANT)
    Q_PROPERTY(QColor onDeepSoft READ onDeepSoft CONSTANT)
    Q_PROPERTY(QColor hoverFill READ hoverFill CONSTANT)
    Q_PROPERTY(QColor sidebarMuted READ sidebarMuted CONSTANT)
    Q_PROPERTY(QColor sidebarIcon READ sidebarIcon CONSTANT)
    Q_PROPERTY(QColor sidebarText READ sidebarText CONSTANT)
    Q_PROPERTY(int spacing3XS READ spacing3XS CONSTANT)
    Q_PROPERTY(int spacing2XS READ spacing2XS CONSTANT)
    Q_PROPERTY(int spacingXS READ spacingXS CONSTANT)
    Q_PROPERTY(int spacingS READ spacingS CONSTANT)
    Q_PROPERTY(int spacingM READ spacingM CONSTANT)
    Q_PROPERTY(int spacingL READ spacingL CONSTANT)
    Q_PROPERTY(int spacingXL READ spacingXL CONSTANT)
    Q_PROPERTY(int spacing2XL READ spacing2XL CONSTANT)
    Q_PROPERTY(int spacing3XL READ spacing3XL CONSTANT)
    Q_PROPERTY(int spacing4XL READ spacing4XL CONSTANT)

public:
    // Length of a theme change in milliseconds; QML can read it as changeDuration to time its own
    // transitions.
    static constexpr int kChangeDuration = 380;

    // Starts with the theme for an empty role list and no animation running; the animation object
    // is created as a child of this object.
    explicit ThemeState(QObject *parent = nullptr);
    ~ThemeState() override;

    // Returns the list last assigned, even when that list produced the same theme as before.
    QStringList roles() const { return m_roles; }
    // Assigning an equal list does nothing. A different list always emits rolesChanged, but the
    // theme animates only when the resolved target theme differs from the current target, so two
    // lists that resolve alike cause no change.
    void setRoles(const QStringList &roles);

    // The theme on screen, part-way through a change while `animating`.
    const AppTheme &current() const { return m_current; }
    // Both read the blended current theme, so during a change they return intermediate values and
    // are signalled by themeChanged on each animation step.
    PortalPalette palette() const { return m_current.palette(); }
    ColorScheme scheme() const { return m_current.scheme(); }
    // True only while the animation runs.
    bool animating() const;
    int changeDuration() const { return kChangeDuration; }

    // Each of these asks the current theme for one style; because they notify through
    // themeChanged, bindings re-read them on every step of a change.
    TextStyle displayLarge() const { return m_current.textStyle(AppTheme::Text::DisplayLarge); }
    TextStyle displayMedium() const { return m_current.textStyle(AppTheme::Text::DisplayMedium); }
    TextStyle displaySmall() const { return m_current.textStyle(AppTheme::Text::DisplaySmall); }
    TextStyle headlineLarge() const { return m_current.textStyle(AppTheme::Text::HeadlineLarge); }
    TextStyle headlineMedium() const { return m_current.textStyle(AppTheme::Text::HeadlineMedium); }
    TextStyle headlineSmall() const { return m_current.textStyle(AppTheme::Text::HeadlineSmall); }
    TextStyle titleLarge() const { return m_current.textStyle(AppTheme::Text::TitleLarge); }
    TextStyle titleMedium() const { return m_current.textStyle(AppTheme::Text::TitleMedium); }
    TextStyle titleSmall() const { return m_current.textStyle(AppTheme::Text::TitleSmall); }
    TextStyle bodyLarge() const { return m_current.textStyle(AppTheme::Text::BodyLarge); }
    TextStyle bodyMedium() const { return m_current.textStyle(AppTheme::Text::BodyMedium); }
    TextStyle bodySmall() const { return m_current.textStyle(AppTheme::Text::BodySmall); }
    TextStyle labelLarge() const { return m_current.textStyle(AppTheme::Text::LabelLarge); }
    TextStyle labelMedium() const { return m_current.textStyle(AppTheme::Text::LabelMedium); }
    TextStyle labelSmall() const { return m_current.textStyle(AppTheme::Text::LabelSmall); }
    TextStyle headline() const { return m_current.textStyle(AppTheme::Text::Headline); }
    TextStyle title() const { return m_current.textStyle(AppTheme::Text::Title); }
    TextStyle sectionTitle() const { return m_current.textStyle(AppTheme::Text::SectionTitle); }
    TextStyle subtitle() const { return m_current.textStyle(AppTheme::Text::Subtitle); }
    TextStyle cardTitle() const { return m_current.textStyle(AppTheme::Text::CardTitle); }
    TextStyle lead() const { return m_current.textStyle(AppTheme::Text::Lead); }
    TextStyle body() const { return m_current.textStyle(AppTheme::Text::Body); }
    TextStyle label() const { return m_current.textStyle(AppTheme::Text::Label); }
    TextStyle caption() const { return m_current.textStyle(AppTheme::Text::Caption); }
    TextStyle footnote() const { return m_current.textStyle(AppTheme::Text::Footnote); }
    TextStyle overline() const { return m_current.textStyle(AppTheme::Text::Overline); }
    TextStyle buttonLabel() const { return m_current.buttonLabel(); }

    // These static getters read fixed constants of AppTheme and do not depend on the roles or on
    // the animation.
    static QColor pageBackground() { return QColor::fromRgba(AppTheme::kPageBackground); }
    static QString fontFamily() { return QString::fromLatin1(AppTheme::kFontFamily); }
    static QColor titleText() { return QColor::fromRgba(AppTheme::kTitleText); }
    static QColor mutedText() { return QColor::fromRgba(AppTheme::kMutedText); }
    static QColor fieldFill() { return QColor::fromRgba(AppTheme::kFieldFill); }
    static QColor fieldBorder() { return QColor::fromRgba(AppTheme::kFieldBorder); }
    static double fieldRadius() { return AppTheme::kFieldRadius; }
    static double fieldBorderWidth() { return AppTheme::kFieldBorderWidth; }
    static double fieldFocusedBorderWidth() { return AppTheme::kFieldFocusedBorderWidth; }
    static double buttonHeight() { return AppTheme::kButtonHeight; }
    static double buttonRadius() { return AppTheme::kButtonRadius; }
    static QColor onButton() { return QColor::fromRgba(AppTheme::kOnButton); }
    static QColor navigationBackground() { return QColor::fromRgba(AppTheme::kNavigationBackground); }
    static int navigationSelectedLabelWeight() { return AppTheme::kNavigationSelectedLabelWeight; }
    static int navigationLabelWeight() { return AppTheme::kNavigationLabelWeight; }
    static QColor warningText() { return QColor::fromRgba(AppTheme::kWarningText); }
    static QColor warningFill() { return QColor::fromRgba(AppTheme::kWarningFill); }
    static QColor noticeFill() { return QColor::fromRgba(AppTheme::kNoticeFill); }
    static QColor noticeIcon() { return QColor::fromRgba(AppTheme::kNoticeIcon); }
    static QColor errorText() { return QColor::fromRgba(AppTheme::kErrorText); }
    static QColor errorFill() { return QColor::fromRgba(AppTheme::kErrorFill); }
    static QColor successMark() { return QColor::fromRgba(AppTheme::kSuccessMark); }
    static QColor positiveMark() { return QColor::fromRgba(AppTheme::kPositiveMark); }
    static QColor grantedMark() { return QColor::fromRgba(AppTheme::kGrantedMark); }
    static QColor pendingMark() { return QColor::fromRgba(AppTheme::kPendingMark); }
    static QColor safeText() { return QColor::fromRgba(AppTheme::kSafeText); }
    static QColor brandBlue() { return QColor::fromRgba(AppTheme::kBrandBlue); }
    static QColor brandGold() { return QColor::fromRgba(AppTheme::kBrandGold); }
    static QColor brandNavy() { return QColor::fromRgba(AppTheme::kBrandNavy); }
    static QColor onDarkText() { return QColor::fromRgba(AppTheme::kOnDarkText); }
    static QColor onDarkDivider() { return QColor::fromRgba(AppTheme::kOnDarkDivider); }
    static QColor onDeepSoft() { return QColor::fromRgba(AppTheme::kOnDeepSoft); }
    static QColor hoverFill() { return QColor::fromRgba(AppTheme::kHoverFill); }
    static QColor sidebarMuted() { return QColor::fromRgba(AppTheme::kSidebarMuted); }
    static QColor sidebarIcon() { return QColor::fromRgba(AppTheme::kSidebarIcon); }
    static QColor sidebarText() { return QColor::fromRgba(AppTheme::kSidebarText); }
    static int spacing3XS() { return AppTheme::kSpacing3XS; }
    static int spacing2XS() { return AppTheme::kSpacing2XS; }
    static int spacingXS() { return AppTheme::kSpacingXS; }
    static int spacingS() { return AppTheme::kSpacingS; }
    static int spacingM() { return AppTheme::kSpacingM; }
    static int spacingL() { return AppTheme::kSpacingL; }
    static int spacingXL() { return AppTheme::kSpacingXL; }
    static int spacing2XL() { return AppTheme::kSpacing2XL; }
    static int spacing3XL() { return AppTheme::kSpacing3XL; }
    static int spacing4XL() { return AppTheme::kSpacing4XL; }

signals:
    // Emitted from setRoles as soon as a different list is stored, before any change starts or is
    // skipped.
    void rolesChanged();
    // Emitted on every animation step and once more at the end; the palette, the scheme and the
    // theme-dependent text styles all share it.
    void themeChanged();
    void animatingChanged();

private:
    // Slot for the animation's eased value t in 0..1; it replaces m_current with the blend of
    // m_from and m_target at t.
    void step(double t);
    // Runs when the animation reaches its end; it does not run when setRoles stops the animation
    // to restart it.
    void finish();

    // The list last assigned through setRoles.
    QStringList m_roles;
    // The theme a change starts from: whatever was on screen when setRoles started that change.
    AppTheme m_from;
    // The theme resolved from m_roles; setRoles compares new targets against it to skip changes
    // that end where the running one already goes.
    AppTheme m_target;
    // What every reader sees; it equals m_target whenever no change is running.
    AppTheme m_current;
    // Owned through Qt parenting and configured once in the constructor with the range 0..1,
    // kChangeDuration and an out-cubic curve.
    QVariantAnimation *m_animation;
};
