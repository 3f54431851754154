// The application's declared locale: whatever the system's, what the toolkit writes by itself
// (day and month names, numbers and dates) is English (United States).
#include "app/app_locale.h"
#include "support/qml_harness.h"

#include <QtCore/QLocale>
#include <QtTest/QtTest>

// Each row sets a different system default locale, applies the application's supported locale, and
// then builds a small QML item that reads the locale name, a month name, a formatted number, and a
// SpinBox's locale and text. All of them must come out in en_US form whatever the row started
// with. The applied locale therefore has to replace the default before any QML object is created.
class AppLocaleTest : public QObject {
    Q_OBJECT

private slots:
    void toolkitTextsFollowTheDeclaredLocale_data();
    void toolkitTextsFollowTheDeclaredLocale();
};

void AppLocaleTest::toolkitTextsFollowTheDeclaredLocale_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
    QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
}

void AppLocaleTest::toolkitTextsFollowTheDeclaredLocale()
{
    QFETCH(QLocale, system);
    // The declared list must hold exactly one locale, en_US.
    QCOMPARE(quillmar::supportedLocales(), QList<QLocale>{QLocale(QLocale::English, QLocale::UnitedStates)});
    // The machine's locale, as the process would start with it.
    QLocale::setDefault(system);
    // Called after the system default is set, so it must override whatever default the process
    // began with.
    quillmar::applySupportedLocale();

    QmlHarness harness;
    QQuickItem *texts =
        harness.createItem("Item {\n"
                           "    readonly property string name: Qt.locale().name\n"
                           "    readonly property string month: Qt.locale().standaloneMonthName(0)\n"
                           "    readonly property string number: Number(1234.5).toLocaleString(Qt.locale(), 'f', 1)\n"
                           "    readonly property string controls: box.locale.name\n"
                           "    readonly property string boxText: box.displayText\n"
                           "    SpinBox { id: box; from: 0; to: 100000; value: 12345 }\n"
                           "}\n");
    QVERIFY(texts);
    QCOMPARE(texts->property("name").toString(), QStringLiteral("en_US"));
    QCOMPARE(texts->property("month").toString(), QStringLiteral("January"));
    QCOMPARE(texts->property("number").toString(), QStringLiteral("1,234.5"));
    QCOMPARE(texts->property("controls").toString(), QStringLiteral("en_US"));
    // The SpinBox formats with en_US grouping: 12345 becomes "12,345".
    QCOMPARE(texts->property("boxText").toString(), QStringLiteral("12,345"));
    // Checked inside the test because this class has no cleanup slot.
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(AppLocaleTest)
#include "test_app_locale.moc"
