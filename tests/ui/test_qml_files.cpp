// Every QML file of the module compiles: its syntax, its imports and the types it names. The test
// builds load the QML as written rather than compiled ahead of time, so a file that no view test
// opens would otherwise break only in the optimised builds or in front of a user.
//
// Every button of those files can be named by a screen reader: a button drawn with an icon or a
// custom content item announces nothing unless it carries a text or an accessible name itself.
//
// Every plain text of those files is read too, or said on purpose to be nothing to read: this Qt
// hands a Text to no screen reader unless it carries a role and a name of its own, so a title or an
// error message drawn with it would be silent. ScreenText carries both; a text that only draws a
// control's own label, or a glyph, is marked ignored.
#include "support/qml_harness.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtQml/QQmlComponent>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The source with the inside of every string and comment blanked, lines kept: braces and
// property names written there are not the file's structure.
QString blankStringsAndComments(const QString &source)
{
    QString out = source;
    qsizetype i = 0;
    const qsizetype n = out.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k) {
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
        }
    };
    while (i < n) {
        const QChar c = out[i];
        if (c == QLatin1Char('/') && i + 1 < n && out[i + 1] == QLatin1Char('/')) {
            qsizetype end = out.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && out[i + 1] == QLatin1Char('*')) {
            qsizetype end = out.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            qsizetype end = i + 1;
            while (end < n && out[end] != c)
                end += out[end] == QLatin1Char('\\') ? 2 : 1;
            blank(i + 1, end);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// What a block opened just before `from` says at its own level: the text of its nested blocks
// (content items, handlers, children) left out.
QString ownLevelOf(const QString &code, qsizetype from)
{
    QString ownLevel;
    int depth = 1;
    for (qsizetype i = from; i < code.size() && depth > 0; ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}'))
            --depth;
        else if (depth == 1)
            ownLevel.append(c);
    }
    return ownLevel;
}

// "line: Type" for each block of a Qt Quick Controls button type whose own level (not its
// content item, not its handlers) sets neither `text` nor `Accessible.name`.
QStringList unnamedButtons(const QString &source)
{
    static const QRegularExpression start(QStringLiteral(
        R"((?<![\w.])(?:\w+\.)?(AbstractButton|Button|ToolButton|RoundButton|TabButton|DelayButton|CheckBox|)"
        R"(RadioButton|Switch|MenuItem|MenuBarItem|ItemDelegate|CheckDelegate|RadioDelegate|SwitchDelegate|)"
        R"(SwipeDelegate)\s*\{)"));
    static const QRegularExpression named(QStringLiteral(R"((?:^|[\n;])\s*(?:Accessible\.name|text)\s*:)"));
    const QString code = blankStringsAndComments(source);
    QStringList gaps;
    for (auto match = start.globalMatch(code); match.hasNext();) {
        const QRegularExpressionMatch block = match.next();
        const QString ownLevel = ownLevelOf(code, block.capturedEnd());
        if (!named.match(ownLevel).hasMatch()) {
            const qsizetype line = code.left(block.capturedStart()).count(QLatin1Char('\n')) + 1;
            gaps << QStringLiteral("%1: %2").arg(line).arg(block.captured(1));
        }
    }
    return gaps;
}

// "line" for each block of a Text whose own level is neither named (a role and a name) nor ignored.
QStringList unreadTexts(const QString &source)
{
    static const QRegularExpression start(QStringLiteral(R"((?<![\w.])(?:\w+\.)?Text\s*\{)"));
    static const QRegularExpression role(QStringLiteral(R"((?:^|[\n;])\s*Accessible\.role\s*:)"));
    static const QRegularExpression name(QStringLiteral(R"((?:^|[\n;])\s*Accessible\.name\s*:)"));
    static const QRegularExpression ignored(QStringLiteral(R"((?:^|[\n;])\s*Accessible\.ignored\s*:)"));
    const QString code = blankStringsAndComments(source);
    QStringList gaps;
    for (auto match = start.globalMatch(code); match.hasNext();) {
        const QRegularExpressionMatch block = match.next();
        const QString ownLevel = ownLevelOf(code, block.capturedEnd());
        const bool read = role.match(ownLevel).hasMatch() && name.match(ownLevel).hasMatch();
        if (!read && !ignored.match(ownLevel).hasMatch())
            gaps << QString::number(code.left(block.capturedStart()).count(QLatin1Char('\n')) + 1);
    }
    return gaps;
}

QStringList qmlFiles(const QString &root)
{
    QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths << files.next();
    paths.sort();
    return paths;
}

} // namespace

class TestQmlFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_harness = std::make_unique<QmlHarness>(); }
    void cleanupTestCase() { m_harness.reset(); }
    void everyFileCompiles_data();
    void everyFileCompiles();
    void unnamedButtonsAreFound_data();
    void unnamedButtonsAreFound();
    void everyButtonIsNamed_data() { everyFileCompiles_data(); }
    void everyButtonIsNamed();
    void unreadTextsAreFound_data();
    void unreadTextsAreFound();
    void everyTextIsReadOrIgnored_data() { everyFileCompiles_data(); }
    void everyTextIsReadOrIgnored();

private:
    std::unique_ptr<QmlHarness> m_harness;
};

void TestQmlFiles::everyFileCompiles_data()
{
    QTest::addColumn<QString>("path");
    const QString root = QStringLiteral(":/qt/qml/Quillmar");
    const QStringList paths = qmlFiles(root);
    // The module is laid out by the build; finding none means the resources moved, not success.
    QVERIFY2(paths.size() > 1, "no QML file found under :/qt/qml/Quillmar");
    for (const QString &path : paths)
        QTest::newRow(qPrintable(path.mid(root.size() + 1))) << path;
}

void TestQmlFiles::everyFileCompiles()
{
    QFETCH(QString, path);
    QQmlComponent component(m_harness->engine(), QUrl(QStringLiteral("qrc") + path));
    QTRY_VERIFY_WITH_TIMEOUT(!component.isLoading(), 10000);
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QmlHarness::verifyNoWarnings();
}

void TestQmlFiles::unnamedButtonsAreFound_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("gaps");
    QTest::newRow("text") << QStringLiteral("Button {\n    text: \"Valider\"\n}") << QStringList();
    QTest::newRow("accessible name") << QStringLiteral("ToolButton {\n    Accessible.name: \"Retour\"\n}")
                                     << QStringList();
    QTest::newRow("one line") << QStringLiteral("Item { CheckBox { text: \"A\" } }") << QStringList();
    QTest::newRow("icon only") << QStringLiteral("Item {\n    ToolButton {\n        onClicked: pop()\n    }\n}")
                               << QStringList{QStringLiteral("2: ToolButton")};
    // A label inside the content item names nothing: the reader asks the button itself.
    QTest::newRow("label inside")
        << QStringLiteral("RoundButton {\n    contentItem: Label { text: \"Publier\" }\n    onClicked: { text = 1 }\n}")
        << QStringList{QStringLiteral("1: RoundButton")};
    QTest::newRow("nested, outer named")
        << QStringLiteral(
               "ItemDelegate {\n    text: \"Ligne\"\n    ToolButton {\n        Accessible.description: \"x\"\n    }\n}")
        << QStringList{QStringLiteral("3: ToolButton")};
    QTest::newRow("comment and string")
        << QStringLiteral("Button { // text: \"}\"\n    objectName: \"text: {\"\n}\nAbstractButton { id: b }")
        << QStringList{QStringLiteral("1: Button"), QStringLiteral("4: AbstractButton")};
    QTest::newRow("not a button") << QStringLiteral("ButtonGroup { }\nMouseArea { }\nQt.LeftButton") << QStringList();
}

void TestQmlFiles::unnamedButtonsAreFound()
{
    QFETCH(QString, source);
    QFETCH(QStringList, gaps);
    QCOMPARE(unnamedButtons(source), gaps);
}

void TestQmlFiles::everyButtonIsNamed()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QStringList gaps = unnamedButtons(QString::fromUtf8(file.readAll()));
    QVERIFY2(gaps.isEmpty(), qPrintable(QStringLiteral("button without text or Accessible.name in %1 at line %2")
                                            .arg(path, gaps.join(QStringLiteral(", line ")))));
}

void TestQmlFiles::unreadTextsAreFound_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("gaps");
    QTest::newRow("named")
        << QStringLiteral(
               "Text {\n    text: \"Titre\"\n    Accessible.role: Accessible.StaticText\n    Accessible.name: text\n}")
        << QStringList();
    QTest::newRow("ignored") << QStringLiteral("Text { text: \"home\"; Accessible.ignored: true }") << QStringList();
    QTest::newRow("plain") << QStringLiteral("Column {\n    Text {\n        text: \"Aucun élève\"\n    }\n}")
                           << QStringList{QStringLiteral("2")};
    QTest::newRow("qualified") << QStringLiteral("QQ.Text { text: \"A\" }") << QStringList{QStringLiteral("1")};
    // A role alone reads out nothing, and a name alone is no text to the reader.
    QTest::newRow("role without name") << QStringLiteral("Text { Accessible.role: Accessible.StaticText }")
                                       << QStringList{QStringLiteral("1")};
    QTest::newRow("name without role") << QStringLiteral("Text { Accessible.name: text }")
                                       << QStringList{QStringLiteral("1")};
    // What a child or a handler says is not the text's own.
    QTest::newRow("inner lines") << QStringLiteral("Text {\n    Behavior on color { Accessible.ignored: true }\n    "
                                                   "onTextChanged: { Accessible.name = text }\n}")
                                 << QStringList{QStringLiteral("1")};
    QTest::newRow("nested, outer ignored")
        << QStringLiteral("Text {\n    Accessible.ignored: true\n    Text {\n        text: \"B\"\n    }\n}")
        << QStringList{QStringLiteral("3")};
    QTest::newRow("comment and string")
        << QStringLiteral(
               "Text { // Accessible.ignored: true\n    objectName: \"Accessible.name: x; Accessible.role: y\"\n}")
        << QStringList{QStringLiteral("1")};
    QTest::newRow("not a text") << QStringLiteral(
                                       "TextField { }\nScreenText { }\nTextEdit { }\nLabel { wrapMode: Text.WordWrap }")
                                << QStringList();
}

void TestQmlFiles::unreadTextsAreFound()
{
    QFETCH(QString, source);
    QFETCH(QStringList, gaps);
    QCOMPARE(unreadTexts(source), gaps);
}

void TestQmlFiles::everyTextIsReadOrIgnored()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QStringList gaps = unreadTexts(QString::fromUtf8(file.readAll()));
    QVERIFY2(gaps.isEmpty(),
             qPrintable(QStringLiteral("Text neither read (Accessible.role and .name) nor ignored in %1 at line %2")
                            .arg(path, gaps.join(QStringLiteral(", line ")))));
}

QTEST_MAIN(TestQmlFiles)
#include "test_qml_files.moc"
