/*
 * Checks the theme stack from role list to text style. It covers which role picks the portal
 * palette and how two palettes blend, and the CAM16 and HCT colour maths against reference numbers
 * and over grids of colours. It also covers light schemes generated from a seed, the theme that
 * lays palette colours over a generated scheme, and whether the platform's animation setting turns
 * motion off. Palette and theme blends are checked at 0, 0.5 and 1. The motion cases relaunch this
 * same binary with a flag that main handles before any test runs, because the setting is read only
 * once per process.
 */
#include "theme/app_theme.h"
#include "theme/color_scheme.h"
#include "theme/hct/cam16.h"
#include "theme/hct/hct.h"
#include "theme/portal_palette.h"
#include "widgets/motion/app_motion.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>
#include <cstdio>

namespace {

// When main is started with this flag, it prints the motion setting and exits instead of running
// the tests.
constexpr const char *kReportMotion = "--report-platform-motion";

// Reads the QRgb as ARGB so the alpha byte takes part in the comparisons.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Colours are compared as "#AARRGGBB" text, so a failure prints readable values and any alpha
// difference shows.
QString hex(const QColor &color)
{
    return color.name(QColor::HexArgb).toUpper();
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void palettePicksTheFirstRoleInPriorityOrder_data();
    void palettePicksTheFirstRoleInPriorityOrder();
    void paletteLerpsSlotBySlot();

    void cam16OfPrimaries_data();
    void cam16OfPrimaries();
    void toneIsCielabLightness_data();
    void toneIsCielabLightness();
    void srgbColoursRoundTripThroughHct();
    void solverKeepsToneAndGamut();

    void schemeFromSeed_data();
    void schemeFromSeed();
    void schemeOfTheAdministratorSeed();

    void themeOverridesTheGeneratedScheme();
    void themeTextStyles_data();
    void themeTextStyles();
    void themeLerpEndsExactlyOnTarget();

    void platformSettingDecidesMotion_data();
    void platformSettingDecidesMotion();
    void forcingOverridesThePlatform();
};

// When several roles apply, the palette comes from the highest-ranked role, not from list order.
// Parent and accountant give the same colours in either order, teacher outranks parent, supervisor
// outranks pupil, pupil outranks driver, and administrator outranks all of them. Roles without a
// palette, no roles at all, or a lowercased code all give the colours of the no-roles row.
void TestTheme::palettePicksTheFirstRoleInPriorityOrder_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QRgb>("primary");
    QTest::addColumn<QRgb>("container");
    QTest::addColumn<QRgb>("onContainer");

    QTest::newRow("no roles") << QStringList{} << QRgb(0xFF3157D5) << QRgb(0xFFE0E7FF) << QRgb(0xFF203FA9);
    QTest::newRow("driver only") << QStringList{"ROLE_CHAUFFEUR"} << QRgb(0xFF3157D5) << QRgb(0xFFE0E7FF)
                                 << QRgb(0xFF203FA9);
    QTest::newRow("unthemed staff") << QStringList{"ROLE_INFIRMIER", "ROLE_CANTINIER", "ROLE_BIBLIOTHECAIRE"}
                                    << QRgb(0xFF3157D5) << QRgb(0xFFE0E7FF) << QRgb(0xFF203FA9);
    QTest::newRow("parent then accountant")
        << QStringList{"ROLE_PARENT", "ROLE_COMPTABLE"} << QRgb(0xFFB8872B) << QRgb(0xFFFFF3D6) << QRgb(0xFF7A520F);
    QTest::newRow("accountant then parent")
        << QStringList{"ROLE_COMPTABLE", "ROLE_PARENT"} << QRgb(0xFFB8872B) << QRgb(0xFFFFF3D6) << QRgb(0xFF7A520F);
    QTest::newRow("parent and teacher") << QStringList{"ROLE_PARENT", "ROLE_ENSEIGNANT"} << QRgb(0xFFEA580C)
                                        << QRgb(0xFFFFEDD5) << QRgb(0xFFC2410C);
    QTest::newRow("pupil and supervisor")
        << QStringList{"ROLE_ELEVE", "ROLE_SURVEILLANT"} << QRgb(0xFF475569) << QRgb(0xFFE2E8F0) << QRgb(0xFF334155);
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << QRgb(0xFF16A34A) << QRgb(0xFFDCFCE7) << QRgb(0xFF166534);
    QTest::newRow("pupil beside a driver")
        << QStringList{"ROLE_CHAUFFEUR", "ROLE_ELEVE"} << QRgb(0xFF2563EB) << QRgb(0xFFDBEAFE) << QRgb(0xFF1D4ED8);
    QTest::newRow("administrator last") << QStringList{"ROLE_ELEVE", "ROLE_COMPTABLE", "ROLE_ADMIN"} << QRgb(0xFF3157D5)
                                        << QRgb(0xFFE0E7FF) << QRgb(0xFF203FA9);
    QTest::newRow("role codes are case-sensitive")
        << QStringList{"role_parent"} << QRgb(0xFF3157D5) << QRgb(0xFFE0E7FF) << QRgb(0xFF203FA9);
}

void TestTheme::palettePicksTheFirstRoleInPriorityOrder()
{
    QFETCH(QStringList, roles);
    QFETCH(QRgb, primary);
    QFETCH(QRgb, container);
    QFETCH(QRgb, onContainer);

    // Each of the three slots is checked separately, so a wrong table entry shows which colour is
    // off.
    const PortalPalette palette = PortalPalette::forRoles(roles);
    QCOMPARE(hex(palette.primary()), hex(argb(primary)));
    QCOMPARE(hex(palette.container()), hex(argb(container)));
    QCOMPARE(hex(palette.onContainer()), hex(argb(onContainer)));
}

// lerp must move every colour slot, return each end exactly at 0 and 1, and leave the palette
// unchanged when it has no target.
void TestTheme::paletteLerpsSlotBySlot()
{
    const PortalPalette admin = PortalPalette::admin();
    const PortalPalette parent = PortalPalette::forRoles({"ROLE_PARENT"});
    // A default-built palette equals admin(), the same colours that an empty role list resolves
    // to.
    QCOMPARE(PortalPalette(), admin);

    // 0x31/0x16, 0x57/0xA3, 0xD5/0x4A: each channel's midpoint, fractions dropped.
    const PortalPalette half = admin.lerp(parent, 0.5);
    // For red, (0x31 + 0x16) / 2 = (49 + 22) / 2 = 35.5, which drops to 35, or 0x23. The other
    // channels work the same way: 125 is 0x7D and 143 is 0x8F.
    QCOMPARE(hex(half.primary()), QStringLiteral("#FF237D8F"));
    // deep 0xFF203FA9 / 0xFF0F2F22 and accent 0xFFF3B544 / 0xFF86EFAC: every slot moves.
    QCOMPARE(hex(half.deep()), QStringLiteral("#FF173765"));
    QCOMPARE(hex(half.accent()), QStringLiteral("#FFBCD278"));
    QCOMPARE(hex(half.surface()), QStringLiteral("#FFF7FEF9"));

    QCOMPARE(admin.lerp(parent, 0.0), admin);
    QCOMPARE(admin.lerp(parent, 1.0), parent);
    QCOMPARE(admin.lerp(std::nullopt, 0.5), admin);
}

// Reference CAM16 attributes for the sRGB primaries, white and black, each checked to 0.001. Black
// is all zeros, and white still keeps a small chroma.
void TestTheme::cam16OfPrimaries_data()
{
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("j");
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("q");

    QTest::newRow("red") << QRgb(0xFFFF0000) << 27.408 << 113.357 << 46.445 << 89.494 << 91.889 << 105.988;
    QTest::newRow("green") << QRgb(0xFF00FF00) << 142.139 << 108.410 << 79.331 << 85.587 << 78.604 << 138.520;
    QTest::newRow("blue") << QRgb(0xFF0000FF) << 282.788 << 87.230 << 25.465 << 68.867 << 93.674 << 78.481;
    QTest::newRow("white") << QRgb(0xFFFFFFFF) << 209.492 << 2.869 << 100.0 << 2.265 << 12.068 << 155.521;
    QTest::newRow("black") << QRgb(0xFF000000) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestTheme::cam16OfPrimaries()
{
    QFETCH(QRgb, color);
    QFETCH(double, hue);
    QFETCH(double, chroma);
    QFETCH(double, j);
    QFETCH(double, m);
    QFETCH(double, s);
    QFETCH(double, q);
    const hct::Cam16 cam = hct::Cam16::fromArgb(color);
    // Reports which attribute drifted, printed to four decimals, so one run shows every attribute
    // that is off.
    const auto check = [](const char *what, double actual, double expected) {
        if (std::abs(actual - expected) > 0.001)
            QFAIL(qPrintable(QStringLiteral("%1 %2, expected %3").arg(what).arg(actual, 0, 'f', 4).arg(expected)));
    };
    check("hue", cam.hue, hue);
    check("chroma", cam.chroma, chroma);
    check("J", cam.j, j);
    check("M", cam.m, m);
    check("s", cam.s, s);
    check("Q", cam.q, q);
    // The conversion back must reproduce the exact ARGB, so nothing is lost on the way through
    // CAM16 for these colours.
    QCOMPARE(cam.toArgb(), hct::Argb(color));
}

// Tone is the CIELAB L* value: 100 for white, 0 for black, and the primaries in between.
void TestTheme::toneIsCielabLightness_data()
{
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<double>("tone");
    QTest::newRow("red") << QRgb(0xFFFF0000) << 53.233;
    QTest::newRow("green") << QRgb(0xFF00FF00) << 87.737;
    QTest::newRow("blue") << QRgb(0xFF0000FF) << 32.303;
    QTest::newRow("white") << QRgb(0xFFFFFFFF) << 100.0;
    QTest::newRow("black") << QRgb(0xFF000000) << 0.0;
    // 18 % grey sits at the middle of the lightness scale.
    QTest::newRow("mid grey") << QRgb(0xFF777777) << 50.034;
}

void TestTheme::toneIsCielabLightness()
{
    QFETCH(QRgb, color);
    QFETCH(double, tone);
    const double actual = hct::Hct::fromArgb(color).tone();
    QVERIFY2(std::abs(actual - tone) <= 0.001, qPrintable(QString::number(actual, 'f', 4)));
}

// Steps of 15 reach both 0 and 255 (0, 15, …, 255), which gives 18 values per channel and 5832
// colours. Each must come back bit-identical through hue, chroma and tone, and only the first ten
// failures are printed.
void TestTheme::srgbColoursRoundTripThroughHct()
{
    QStringList failures;
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const hct::Argb color = hct::argbFromRgb(r, g, b);
                const hct::Hct hct = hct::Hct::fromArgb(color);
                const hct::Argb back = hct::Hct::from(hct.hue(), hct.chroma(), hct.tone()).toArgb();
                if (back != color)
                    failures << QStringLiteral("%1 -> %2").arg(color, 8, 16).arg(back, 8, 16);
            }
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 10).join(", ")));
}

void TestTheme::solverKeepsToneAndGamut()
{
    // Chroma the gamut cannot hold is given up; the tone never is. (Even sRGB's greys have a
    // CAM16 chroma of up to 2.9, hence the margin.)
    QStringList failures;
    // The grid is 24 hues × 16 chromas × 15 tones. The tone must stay within 0.5, and the chroma
    // may exceed the request by at most 3.
    for (int hue = 0; hue < 360; hue += 15) {
        for (int chroma = 0; chroma <= 150; chroma += 10) {
            for (int tone = 1; tone < 100; tone += 7) {
                const hct::Hct result = hct::Hct::from(hue, chroma, tone);
                if (std::abs(result.tone() - tone) > 0.5 || result.chroma() > chroma + 3.0)
                    failures << QStringLiteral("(%1, %2, %3) gave tone %4 chroma %5")
                                    .arg(hue)
                                    .arg(chroma)
                                    .arg(tone)
                                    .arg(result.tone())
                                    .arg(result.chroma());
            }
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 10).join(", ")));
    // Tones 0 and 100 give exact black and white whatever hue and chroma are asked for.
    QCOMPARE(hct::Hct::from(120, 60, 0).toArgb(), hct::Argb(0xFF000000));
    QCOMPARE(hct::Hct::from(120, 60, 100).toArgb(), hct::Argb(0xFFFFFFFF));
}

// Each row names one property of the light scheme for one seed, with its expected colour, and the
// property is looked up by name below. For the baseline seed, the generated primary is the seed
// colour itself.
void TestTheme::schemeFromSeed_data()
{
    QTest::addColumn<QRgb>("seed");
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<QRgb>("expected");

    const auto add = [](const char *seedName, QRgb seed, const char *role, QRgb expected) {
        QTest::addRow("%s %s", seedName, role) << seed << QByteArray(role) << expected;
    };
    add("blue", 0xFF0000FF, "primary", 0xFF343DFF);
    add("blue", 0xFF0000FF, "inversePrimary", 0xFFBEC2FF);
    add("baseline", 0xFF6750A4, "primary", 0xFF6750A4);
    add("baseline", 0xFF6750A4, "secondary", 0xFF625B71);
    add("baseline", 0xFF6750A4, "tertiary", 0xFF7E5260);
    add("baseline", 0xFF6750A4, "surface", 0xFFFFFBFF);
    add("baseline", 0xFF6750A4, "onSurface", 0xFF1C1B1E);
    add("magenta", 0xFFFA2BEC, "primary", 0xFFAB00A2);
    add("magenta", 0xFFFA2BEC, "onPrimary", 0xFFFFFFFF);
    add("magenta", 0xFFFA2BEC, "primaryContainer", 0xFFFFD7F3);
    add("magenta", 0xFFFA2BEC, "onPrimaryContainer", 0xFF390035);
    add("magenta", 0xFFFA2BEC, "secondary", 0xFF6E5868);
    // The error palette does not depend on the seed.
    add("magenta", 0xFFFA2BEC, "error", 0xFFBA1A1A);
    add("blue", 0xFF0000FF, "errorContainer", 0xFFFFDAD6);
    add("baseline", 0xFF6750A4, "onErrorContainer", 0xFF410002);
}

// The role name is resolved through ColorScheme's meta-object, so a misspelt name fails on isValid
// instead of reading some other colour.
void TestTheme::schemeFromSeed()
{
    QFETCH(QRgb, seed);
    QFETCH(QByteArray, role);
    QFETCH(QRgb, expected);
    const ColorScheme scheme = ColorScheme::light(seed);
    const QMetaObject &meta = ColorScheme::staticMetaObject;
    const QMetaProperty property = meta.property(meta.indexOfProperty(role.constData()));
    QVERIFY(property.isValid());
    QCOMPARE(hex(property.readOnGadget(&scheme).value<QColor>()), hex(argb(expected)));
}

// Rather than exact colours, each role's HCT is checked. The tone must be within 0.5 of its target
// and the chroma at least its floor. The hue must be within 1° of the seed for roles with a chroma
// floor of 40 or more, and within 5° otherwise. Tertiary is expected 60° round from the seed.
void TestTheme::schemeOfTheAdministratorSeed()
{
    const hct::Hct seed = hct::Hct::fromArgb(0xFF3157D5);
    const ColorScheme scheme = ColorScheme::light(0xFF3157D5);
    const struct {
        const char *name;
        QColor color;
        double tone;
        double minChroma;
        double hueShift;
    } roles[] = {
        {"primary", scheme.primary, 40, 48, 0},
        {"primaryContainer", scheme.primaryContainer, 90, 10, 0},
        {"onPrimaryContainer", scheme.onPrimaryContainer, 10, 10, 0},
        {"secondary", scheme.secondary, 40, 14, 0},
        {"tertiary", scheme.tertiary, 40, 22, 60},
        {"surfaceVariant", scheme.surfaceVariant, 90, 4, 0},
        {"outline", scheme.outline, 50, 6, 0},
    };
    for (const auto &role : roles) {
        const hct::Hct actual = hct::Hct::fromArgb(role.color.rgba());
        // std::remainder wraps the difference into −180…180, so a hue of 359 against a seed hue of
        // 1 counts as 2° off, not 358°.
        const double hueError = std::abs(std::remainder(actual.hue() - seed.hue() - role.hueShift, 360.0));
        QVERIFY2(std::abs(actual.tone() - role.tone) < 0.5, role.name);
        QVERIFY2(actual.chroma() >= role.minChroma, role.name);
        // Rounding to 8-bit channels moves the hue of weakly coloured roles the most.
        QVERIFY2(hueError < (role.minChroma >= 40 ? 1.0 : 5.0),
                 qPrintable(QStringLiteral("%1 hue off by %2").arg(role.name).arg(hueError)));
    }
    // The on-primary and shadow roles come out as pure white and black regardless of the seed's
    // hue.
    QCOMPARE(hex(scheme.onPrimary), QStringLiteral("#FFFFFFFF"));
    QCOMPARE(hex(scheme.shadow), QStringLiteral("#FF000000"));
}

// A parent theme carries the parent palette. It takes primary, its container pair, secondary and
// surface from palette colours, and onPrimary and surface are white. The inequality shows that the
// override is real, since the generated primary differs from the palette's. An empty role list
// gives the same theme as the admin palette.
void TestTheme::themeOverridesTheGeneratedScheme()
{
    const AppTheme theme = AppTheme::forRoles({"ROLE_PARENT"});
    const ColorScheme generated = ColorScheme::light(0xFF16A34A);
    const ColorScheme &scheme = theme.scheme();

    QCOMPARE(theme.palette(), PortalPalette::forRoles({"ROLE_PARENT"}));
    QCOMPARE(hex(scheme.primary), QStringLiteral("#FF16A34A"));
    QCOMPARE(hex(scheme.onPrimary), QStringLiteral("#FFFFFFFF"));
    QCOMPARE(hex(scheme.primaryContainer), QStringLiteral("#FFDCFCE7"));
    QCOMPARE(hex(scheme.onPrimaryContainer), QStringLiteral("#FF166534"));
    QCOMPARE(hex(scheme.secondary), QStringLiteral("#FF16A34A"));
    QCOMPARE(hex(scheme.surface), QStringLiteral("#FFFFFFFF"));
    // Everything else stays as generated from the palette's primary.
    QVERIFY(generated.primary != scheme.primary);
    QCOMPARE(scheme.tertiary, generated.tertiary);
    QCOMPARE(scheme.secondaryContainer, generated.secondaryContainer);
    QCOMPARE(scheme.onSurface, generated.onSurface);
    QCOMPARE(scheme.outline, generated.outline);
    QCOMPARE(scheme.error, generated.error);

    QCOMPARE(AppTheme::forRoles({}), AppTheme::forPalette(PortalPalette::admin()));
}

// Material-scale styles carry a line-height factor, while the application's own styles carry 0.
// Weights are compared as QFont::Weight integers, where 400 is regular and 700 is bold.
void TestTheme::themeTextStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("weight");
    QTest::addColumn<double>("lineHeight");

    using T = AppTheme::Text;
    QTest::newRow("display small") << int(T::DisplaySmall) << QRgb(0xFF18213A) << 34 << 800 << 1.12;
    QTest::newRow("headline medium") << int(T::HeadlineMedium) << QRgb(0xFF18213A) << 25 << 800 << 1.29;
    QTest::newRow("title large") << int(T::TitleLarge) << QRgb(0xFF18213A) << 19 << 700 << 1.27;
    QTest::newRow("body large") << int(T::BodyLarge) << QRgb(0xFF69738D) << 16 << 400 << 1.5;
    QTest::newRow("body medium") << int(T::BodyMedium) << QRgb(0) << 14 << 400 << 1.43;
    QTest::newRow("label large") << int(T::LabelLarge) << QRgb(0) << 14 << 500 << 1.43;
    QTest::newRow("title medium") << int(T::TitleMedium) << QRgb(0) << 16 << 500 << 1.5;
    // The application's own scale: the sizes and weights its screens were set in, in the
    // toolkit's colour and the font's own line spacing.
    QTest::newRow("headline") << int(T::Headline) << QRgb(0) << 22 << 700 << 0.0;
    QTest::newRow("title") << int(T::Title) << QRgb(0) << 20 << 700 << 0.0;
    QTest::newRow("section title") << int(T::SectionTitle) << QRgb(0) << 18 << 700 << 0.0;
    QTest::newRow("subtitle") << int(T::Subtitle) << QRgb(0) << 17 << 700 << 0.0;
    QTest::newRow("card title") << int(T::CardTitle) << QRgb(0) << 16 << 700 << 0.0;
    QTest::newRow("lead") << int(T::Lead) << QRgb(0) << 15 << 400 << 0.0;
    QTest::newRow("body") << int(T::Body) << QRgb(0) << 14 << 400 << 0.0;
    QTest::newRow("label") << int(T::Label) << QRgb(0) << 14 << 600 << 0.0;
    QTest::newRow("caption") << int(T::Caption) << QRgb(0) << 13 << 400 << 0.0;
    QTest::newRow("footnote") << int(T::Footnote) << QRgb(0) << 12 << 400 << 0.0;
    QTest::newRow("overline") << int(T::Overline) << QRgb(0) << 11 << 700 << 0.0;
}

void TestTheme::themeTextStyles()
{
    QFETCH(int, style);
    QFETCH(QRgb, color);
    QFETCH(int, size);
    QFETCH(int, weight);
    QFETCH(double, lineHeight);

    const AppTheme theme = AppTheme::forRoles({"ROLE_ENSEIGNANT"});
    // The integer from the table is cast back to the enum, since the column holds the style as an
    // int.
    const TextStyle text = theme.textStyle(AppTheme::Text(style));
    QCOMPARE(text.font.family(), QStringLiteral("Roboto"));
    QCOMPARE(text.font.pixelSize(), size);
    QCOMPARE(int(text.font.weight()), weight);
    QCOMPARE(text.lineHeight, lineHeight);
    // 0 stands for the toolkit's colour: the scheme's text on surfaces.
    QCOMPARE(hex(text.color), hex(color ? argb(color) : theme.scheme().onSurface));
}

// At 0.5, the theme's palette equals the palette blend, and its primary is the blended #FF237D8F.
// A tertiary that matches neither end shows that the blended scheme is not simply taken from one
// side.
void TestTheme::themeLerpEndsExactlyOnTarget()
{
    const AppTheme admin = AppTheme::forRoles({});
    const AppTheme parent = AppTheme::forRoles({"ROLE_PARENT"});
    QCOMPARE(admin.lerp(parent, 1.0), parent);
    QCOMPARE(admin.lerp(parent, 0.0), admin);

    const AppTheme half = admin.lerp(parent, 0.5);
    QCOMPARE(half.palette(), admin.palette().lerp(parent.palette(), 0.5));
    QCOMPARE(hex(half.scheme().primary), QStringLiteral("#FF237D8F"));
    QVERIFY(half.scheme().tertiary != admin.scheme().tertiary);
    QVERIFY(half.scheme().tertiary != parent.scheme().tertiary);
}

// Each row writes the desktop interface section of a keyfile settings store, and the child prints
// "1" when motion is disabled. When the key is unwritten, or the schema cannot be found, the
// report is "0", so motion stays on.
void TestTheme::platformSettingDecidesMotion_data()
{
    QTest::addColumn<QByteArray>("keyfile");
    QTest::addColumn<bool>("withSchemas");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("animations turned off") << QByteArray("enable-animations=false") << true << QByteArray("1");
    QTest::newRow("animations on") << QByteArray("enable-animations=true") << true << QByteArray("0");
    QTest::newRow("setting never written") << QByteArray() << true << QByteArray("0");
    QTest::newRow("desktop without the schema") << QByteArray("enable-animations=false") << false << QByteArray("0");
}

// The setting is read once per process, so each case runs in a child process of its own over a
// settings file of its own.
void TestTheme::platformSettingDecidesMotion()
{
    QFETCH(QByteArray, keyfile);
    QFETCH(bool, withSchemas);
    QFETCH(QByteArray, expected);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // "empty" is a data directory with no schemas in it, used for the case where the desktop
    // schema must not be found.
    QVERIFY(QDir(home.path()).mkpath("config/glib-2.0/settings"));
    QVERIFY(QDir(home.path()).mkpath("empty"));
    QFile file(home.filePath("config/glib-2.0/settings/keyfile"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[org/gnome/desktop/interface]\n" + keyfile + "\n");
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the keyfile backend, GSettings reads the file written above under XDG_CONFIG_HOME, not
    // the user's real settings.
    environment.insert("GSETTINGS_BACKEND", "keyfile");
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // Pointing both data directories at the empty folder and dropping GSETTINGS_SCHEMA_DIR hides
    // the compiled schemas from the child.
    if (!withSchemas) {
        environment.insert("XDG_DATA_DIRS", home.filePath("empty"));
        environment.insert("XDG_DATA_HOME", home.filePath("empty"));
        environment.remove("GSETTINGS_SCHEMA_DIR");
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    // The child is this same test binary. main sees the flag and prints 0 or 1 instead of running
    // the suite.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kReportMotion)});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The output is trimmed so that the newline printf adds does not take part in the comparison.
    QCOMPARE(child.readAllStandardOutput().trimmed(), expected);
}

// setForcedForTesting overrides the platform value and signals whenever the forced setting itself
// changes. Forcing the opposite value emits, repeating it emits nothing, forcing back to the
// platform value emits, and clearing with nullopt emits again even though the effective value
// stays the same, for three emissions in all.
void TestTheme::forcingOverridesThePlatform()
{
    // The platform value is read first, so the test forces the opposite value whichever way the
    // machine is set.
    const bool platform = AppMotion::disabled();
    AppMotion motion;
    QSignalSpy changes(&motion, &AppMotion::disabledChanged);

    AppMotion::setForcedForTesting(!platform);
    QCOMPARE(motion.isDisabled(), !platform);
    QCOMPARE(changes.count(), 1);
    AppMotion::setForcedForTesting(!platform);
    QCOMPARE(changes.count(), 1);
    AppMotion::setForcedForTesting(platform);
    QCOMPARE(AppMotion::disabled(), platform);
    AppMotion::setForcedForTesting(std::nullopt);
    QCOMPARE(AppMotion::disabled(), platform);
    QCOMPARE(changes.count(), 3);
}

// The report flag is handled before any application object or test exists, so the child prints one
// digit and exits with code 0. Any other command line runs the suite as usual.
int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], kReportMotion) == 0) {
        std::printf("%d\n", AppMotion::disabled() ? 1 : 0);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_theme.moc"
