// The grades views in a real window: pupil, subject and period headers with their count lines,
// the note rows, the role colours, nothing at all for an empty list, and a new list of records
// that changes the cards on screen instead of making them again.
#include "models/qml_values.h"
#include "support/qml_harness.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QColor>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>

namespace {

// The root Column copies three theme palette colours into its own properties so the tests can
// compare header and pill colours against them. The four records cover two pupils. Awa Diop has
// three notes: two in Maths, in different periods, and one in Anglais. Ali Sy has one Maths note.
// The records also include a date with a time part, the score "ABS", and one record with neither
// evaluation type nor date.
const QByteArray kNotes =
    "Column {\n"
    "    width: 600\n"
    "    property color deep: Theme.palette.deep\n"
    "    property color primary: Theme.palette.primary\n"
    "    property color soft: Theme.palette.soft\n"
    "    NotesByStudent {\n"
    "        objectName: \"report\"\n"
    "        width: 600\n"
    "        notes: [\n"
    "            { student: { id: 2, last_name: \"Sy\", first_name: \"Ali\" }, subject: { id: 1, name: \"Maths\" },\n"
    "              academic_period: { id: 5, label: \"Trimestre 1\", position: 1 },\n"
    "              evaluation_type: \"Devoir\", evaluation_date: \"2024-03-05\", score: 14 },\n"
    "            { student: { id: 1, last_name: \"Diop\", first_name: \"Awa\" }, subject: { id: 1, name: \"Maths\" },\n"
    "              academic_period: { id: 5, label: \"Trimestre 1\", position: 1 },\n"
    "              evaluation_type: \"Devoir\", evaluation_date: \"2024-03-05T08:00:00\", score: 13.75 },\n"
    "            { student: { id: 1, last_name: \"Diop\", first_name: \"Awa\" }, subject: { id: 1, name: \"Maths\" },\n"
    "              academic_period: { id: 6, label: \"Trimestre 2\", position: 2 }, score: \"ABS\" },\n"
    "            { student: { id: 1, last_name: \"Diop\", first_name: \"Awa\" }, subject: { id: 3, name: \"Anglais\" "
    "},\n"
    "              academic_period: { id: 5, label: \"Trimestre 1\", position: 1 }, evaluation_type: \"Oral\", score: "
    "9.5 }\n"
    "        ]\n"
    "    }\n"
    "}\n";

} // namespace

// init rebuilds the harness before every test and cleanup destroys it after, so each test starts
// with an empty scene.
class NotesViewsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void headersAndRows();
    void emptyListShowsNothing();
    void newNotesUpdateTheCardsInPlace_data();
    void newNotesUpdateTheCardsInPlace();
    void subjectsViewOnItsOwn();

private:
    // The texts of the named items on screen, top to bottom.
    QStringList texts(const QString &objectName) const;
    // This returns the item with the smallest scene y among all those with the name, visible or
    // not. It returns null when there are none, and on ties it keeps the first one found.
    QQuickItem *topmost(const QString &objectName) const;

    // The harness is owned here and replaced for every test.
    std::unique_ptr<QmlHarness> m_harness;
};

void NotesViewsTest::init()
{
    // The window is 2000 tall so that every card in these lists is laid out on screen.
    m_harness = std::make_unique<QmlHarness>(QSize(800, 2000));
}

void NotesViewsTest::cleanup()
{
    // The harness is destroyed before the warning check, so warnings raised while the scene is
    // torn down are checked as well.
    m_harness.reset();
    QmlHarness::verifyNoWarnings();
}

// Only visible items are kept, so hidden labels, such as the date of an undated note, do not
// appear in the list.
QStringList NotesViewsTest::texts(const QString &objectName) const
{
    QList<QQuickItem *> items;
    for (QObject *object : m_harness->findAll(objectName)) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item && item->isVisible())
            items.append(item);
    }
    // Scene coordinates are needed because these items sit under different parents, where local y
    // values cannot be compared. The stable sort keeps findAll's order for items on the same line.
    std::stable_sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QStringList result;
    for (QQuickItem *item : items)
        result.append(item->property("text").toString());
    return result;
}

QQuickItem *NotesViewsTest::topmost(const QString &objectName) const
{
    QQuickItem *best = nullptr;
    for (QObject *object : m_harness->findAll(objectName)) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item && (!best || item->mapToScene(QPointF()).y() < best->mapToScene(QPointF()).y()))
            best = item;
    }
    return best;
}

void NotesViewsTest::headersAndRows()
{
    QQuickItem *root = m_harness->createItem(kNotes);
    QVERIFY2(root, qPrintable(QmlHarness::warnings().join(QLatin1Char('\n'))));
    QVERIFY(m_harness->waitForFrame());

    // Pupils are ordered by last name, Diop before Sy, although Sy comes first in the records;
    // each name reads last name then first name.
    QCOMPARE(texts(QStringLiteral("studentNotesName")),
             (QStringList{QStringLiteral("Diop Awa"), QStringLiteral("Sy Ali")}));
    // Diop has 2 subjects and 3 notes. Sy's line shows that the singular forms are used for a
    // count of 1.
    QCOMPARE(texts(QStringLiteral("studentNotesSummary")),
             (QStringList{QStringLiteral("2 matières · 3 notes"), QStringLiteral("1 matière · 1 note")}));
    // Within Diop's block, Anglais comes before Maths even though Maths has the lower id, so
    // subjects follow their names. Sy's Maths card comes last.
    QCOMPARE(texts(QStringLiteral("subjectNotesName")),
             (QStringList{QStringLiteral("Anglais"), QStringLiteral("Maths"), QStringLiteral("Maths")}));
    // Diop's Maths card counts its 2 notes across 2 periods, ids 5 and 6.
    QCOMPARE(texts(QStringLiteral("subjectNotesSummary")),
             (QStringList{QStringLiteral("1 note · 1 période"), QStringLiteral("2 notes · 2 périodes"),
                          QStringLiteral("1 note · 1 période")}));
    // Periods within a subject follow their position: Trimestre 1 (position 1) comes before
    // Trimestre 2 (position 2).
    QCOMPARE(texts(QStringLiteral("periodNotesLabel")),
             (QStringList{QStringLiteral("Trimestre 1"), QStringLiteral("Trimestre 1"), QStringLiteral("Trimestre 2"),
                          QStringLiteral("Trimestre 1")}));
    QCOMPARE(texts(QStringLiteral("periodNotesCount")),
             (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    // The record without an evaluation type is shown as "Évaluation".
    QCOMPARE(texts(QStringLiteral("noteType")), (QStringList{QStringLiteral("Oral"), QStringLiteral("Devoir"),
                                                             QStringLiteral("Évaluation"), QStringLiteral("Devoir")}));
    // Only two dates show, because the two undated records have no visible date. Both "2024-03-05"
    // and the same day with a time part read as 05/03/2024.
    QCOMPARE(texts(QStringLiteral("noteDate")),
             (QStringList{QStringLiteral("05/03/2024"), QStringLiteral("05/03/2024")}));
    // Scores appear as given: 13.75 keeps both decimals and "ABS" passes through unchanged.
    QCOMPARE(texts(QStringLiteral("noteScore")), (QStringList{QStringLiteral("9.5"), QStringLiteral("13.75"),
                                                              QStringLiteral("ABS"), QStringLiteral("14")}));

    // The role colours, and a score pill at least 54 wide.
    QCOMPARE(topmost(QStringLiteral("studentNotesHeader"))->property("color").value<QColor>(),
             root->property("deep").value<QColor>());
    QCOMPARE(topmost(QStringLiteral("subjectNotesHeader"))->property("color").value<QColor>(),
             root->property("soft").value<QColor>());
    // The score text's parent is taken as the pill that carries the colour and the minimum width.
    QQuickItem *pill = topmost(QStringLiteral("noteScore"))->parentItem();
    QCOMPARE(pill->property("color").value<QColor>(), root->property("primary").value<QColor>());
    QVERIFY(pill->width() >= 54);

    // Sized by its content, for the caller's own list.
    auto *report = m_harness->find(QStringLiteral("report"));
    // The report has no fixed height. It must take its implicit height, here more than four rows
    // of 60.
    QVERIFY(report->implicitHeight() > 4 * 60);
    QCOMPARE(report->height(), report->implicitHeight());
}

// An empty list must give both views zero implicit height and create no header at all.
void NotesViewsTest::emptyListShowsNothing()
{
    QQuickItem *root = m_harness->createItem("Column {\n"
                                             "    width: 600\n"
                                             "    NotesByStudent { objectName: \"byStudent\"; width: 600; notes: [] }\n"
                                             "    NotesBySubject { objectName: \"bySubject\"; width: 600; notes: [] }\n"
                                             "}\n");
    QVERIFY(root);
    QVERIFY(m_harness->waitForFrame());
    QCOMPARE(m_harness->find(QStringLiteral("byStudent"))->implicitHeight(), 0.0);
    QCOMPARE(m_harness->find(QStringLiteral("bySubject"))->implicitHeight(), 0.0);
    QVERIFY(m_harness->findAll(QStringLiteral("studentNotesHeader")).isEmpty());
    QVERIFY(m_harness->findAll(QStringLiteral("subjectNotesHeader")).isEmpty());
}

namespace {

// Two pupils, Diop with two notes in Maths, Sy with one: `%1` is Diop's newest score, `%2` records
// added after the others.
const char *const kTwoPupils = R"([
    {"student": {"id": 2, "last_name": "Sy"}, "subject": {"id": 1, "name": "Maths"},
     "academic_period": {"id": 5, "label": "Trimestre 1", "position": 1},
     "evaluation_type": "Devoir", "evaluation_date": "2024-03-05", "score": 14},
    {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 1, "name": "Maths"},
     "academic_period": {"id": 5, "label": "Trimestre 1", "position": 1},
     "evaluation_type": "Oral", "evaluation_date": "2024-03-12", "score": %1},
    {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 1, "name": "Maths"},
     "academic_period": {"id": 5, "label": "Trimestre 1", "position": 1},
     "evaluation_type": "Devoir", "evaluation_date": "2024-02-01", "score": 11}%2])";

// The JSON text is parsed and converted by qmlvalues::fromJson into the QVariant handed to QML as
// notes.
QVariant records(const QString &text)
{
    return qmlvalues::fromJson(*json::parse(text.toUtf8()));
}

} // namespace

// Each row fills %1 with Diop's newest score and %2 with extra records. It then gives the expected
// summary lines and the expected scores from top to bottom.
void NotesViewsTest::newNotesUpdateTheCardsInPlace_data()
{
    QTest::addColumn<QString>("score");
    // Records added after the others, JSON members of the list.
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("summaries");
    QTest::addColumn<QStringList>("scores");

    // Diop's notes come newest first: the Oral note dated 03-12, now 16.5, then the Devoir note at
    // 11, followed by Sy's 14.
    QTest::newRow("a score changed") << QStringLiteral("16.5") << QString()
                                     << QStringList{QStringLiteral("1 matière · 2 notes"),
                                                    QStringLiteral("1 matière · 1 note")}
                                     << QStringList{QStringLiteral("16.5"), QStringLiteral("11"), QStringLiteral("14")};
    // The added Quiz note is dated later than Diop's others, so its "ABS" comes first and the
    // summary rises to 3 notes. Its period carries no position.
    QTest::newRow("a note added to the same period")
        << QStringLiteral("12")
        << QStringLiteral(R"(, {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 1, "name": "Maths"},
                             "academic_period": {"id": 5, "label": "Trimestre 1"}, "evaluation_type": "Quiz",
                             "evaluation_date": "2024-03-20", "score": "ABS"})")
        << QStringList{QStringLiteral("1 matière · 3 notes"), QStringLiteral("1 matière · 1 note")}
        << QStringList{QStringLiteral("ABS"), QStringLiteral("12"), QStringLiteral("11"), QStringLiteral("14")};
}

void NotesViewsTest::newNotesUpdateTheCardsInPlace()
{
    QFETCH(QString, score);
    QFETCH(QString, added);
    QFETCH(QStringList, summaries);
    QFETCH(QStringList, scores);

    // The starting list has 12 as Diop's newest score and no added records.
    const QString before = QString::fromUtf8(kTwoPupils).arg(QStringLiteral("12"), QString());
    QVERIFY(m_harness->createItem("NotesByStudent { objectName: \"report\"; width: 600 }\n",
                                  {{QStringLiteral("notes"), records(before)}}));
    QVERIFY(m_harness->waitForFrame());
    QCOMPARE(texts(QStringLiteral("noteScore")),
             (QStringList{QStringLiteral("12"), QStringLiteral("11"), QStringLiteral("14")}));

    // The set holds object pointers, so comparing two sets compares object identity, not the texts
    // shown.
    const auto onScreen = [this](const QString &objectName) {
        QSet<QObject *> items;
        for (QObject *object : m_harness->findAll(objectName))
            items.insert(object);
        return items;
    };
    // Sy's block and card, and Diop's.
    const QSet<QObject *> studentHeaders = onScreen(QStringLiteral("studentNotesHeader"));
    const QSet<QObject *> subjectHeaders = onScreen(QStringLiteral("subjectNotesHeader"));
    QCOMPARE(studentHeaders.size(), 2);
    QCOMPARE(subjectHeaders.size(), 2);
    // A QPointer becomes null when its object is deleted. This catches a header that was destroyed
    // even if a new one was given the same address.
    QList<QPointer<QObject>> held(studentHeaders.cbegin(), studentHeaders.cend());
    held.append(QList<QPointer<QObject>>(subjectHeaders.cbegin(), subjectHeaders.cend()));

    m_harness->find(QStringLiteral("report"))
        ->setProperty("notes", records(QString::fromUtf8(kTwoPupils).arg(score, added)));
    QVERIFY(m_harness->waitForFrame());

    // These records have no first names, so the headers show last names only.
    QCOMPARE(texts(QStringLiteral("studentNotesName")), (QStringList{QStringLiteral("Diop"), QStringLiteral("Sy")}));
    QCOMPARE(texts(QStringLiteral("studentNotesSummary")), summaries);
    QCOMPARE(texts(QStringLiteral("noteScore")), scores);
    // Both pupils' headers and subject cards are the ones drawn before, not new ones.
    for (const QPointer<QObject> &header : std::as_const(held))
        QVERIFY(header);
    // The set of headers and subject cards after the change must be the same set of objects as
    // before.
    QCOMPARE(onScreen(QStringLiteral("studentNotesHeader")), studentHeaders);
    QCOMPARE(onScreen(QStringLiteral("subjectNotesHeader")), subjectHeaders);
}

// Without a pupil's block around it, the subjects view groups every record as one pupil's.
void NotesViewsTest::subjectsViewOnItsOwn()
{
    // All three records, from two pupils, merge into one Maths card with 3 notes in one period.
    // Scores follow date across pupils, newest first: 12 (03-12), then 14 (03-05), then 11
    // (02-01).
    QVERIFY(m_harness->createItem("NotesBySubject { width: 600 }\n",
                                  {{QStringLiteral("notes"),
                                    records(QString::fromUtf8(kTwoPupils).arg(QStringLiteral("12"), QString()))}}));
    QVERIFY(m_harness->waitForFrame());
    QVERIFY(m_harness->findAll(QStringLiteral("studentNotesHeader")).isEmpty());
    QCOMPARE(texts(QStringLiteral("subjectNotesName")), QStringList{QStringLiteral("Maths")});
    QCOMPARE(texts(QStringLiteral("subjectNotesSummary")), QStringList{QStringLiteral("3 notes · 1 période")});
    QCOMPARE(texts(QStringLiteral("periodNotesCount")), QStringList{QStringLiteral("3")});
    QCOMPARE(texts(QStringLiteral("noteScore")),
             (QStringList{QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("11")}));
}

QTEST_MAIN(NotesViewsTest)
#include "test_notes_views.moc"
