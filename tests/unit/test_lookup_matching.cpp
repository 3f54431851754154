// The pickers' rules: which options a typed query keeps, and how recipients are named and
// identified, from the reference data's maps and from the maps a view hands over.
#include "widgets/lookup/lookup_matching.h"
#include "widgets/lookup/lookup_suggestions.h"

#include <QtTest/QtTest>

namespace {

// Renders each row as its option index and label, separated by a blank, so rows can be compared
// with string lists.
QStringList describe(const TypedRowModel<LookupSuggestionRow> &rows)
{
    QStringList lines;
    for (const LookupSuggestionRow &row : rows.rows())
        lines.append(QString::number(row.optionIndex) + QLatin1Char(' ') + row.label);
    return lines;
}

// The parse result is dereferenced without a check, so every text given here must be valid JSON.
Json parsed(const char *text)
{
    return *json::parse(QByteArray(text));
}

} // namespace

class LookupMatchingTest : public QObject {
    Q_OBJECT

private slots:
    void matchingIndices_data();
    void matchingIndices();
    void recipientLabel_data();
    void recipientLabel();
    void recipientId_data();
    void recipientId();
    void viewValuesGiveTheSameLabelsAndIds();
    void suggestionRows_data();
    void suggestionRows();
    void narrowingKeepsTheRowsStillShown();
};

void LookupMatchingTest::matchingIndices_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("indices");

    const QStringList pupils{QStringLiteral("Awa DIALLO"), QStringLiteral("Moussa Diop")};
    // The query is trimmed and matched case-insensitively as a substring anywhere in the label;
    // indices come back in list order.
    QTest::newRow("blanks around the query") << pupils << QStringLiteral("  Diop ") << QList<int>{1};
    QTest::newRow("letter case ignored") << pupils << QStringLiteral("diallo") << QList<int>{0};
    QTest::newRow("substring anywhere, list order") << pupils << QStringLiteral("a") << QList<int>{0, 1};
    QTest::newRow("empty query keeps all") << pupils << QString() << QList<int>{0, 1};
    // A query that is empty or blank after trimming keeps every option.
    QTest::newRow("blank query keeps all") << pupils << QStringLiteral("   ") << QList<int>{0, 1};
    QTest::newRow("nothing matches") << pupils << QStringLiteral("Kone") << QList<int>{};
    // Blanks inside the query stay: "wa d" matches "Awa DIALLO" across its space.
    QTest::newRow("inner blanks kept") << pupils << QStringLiteral("wa d") << QList<int>{0};
    // Case folding covers accented letters, so "élo" finds "ÉLODIE" but not "Eli".
    QTest::newRow("accented letters") << QStringList{QStringLiteral("ÉLODIE"), QStringLiteral("Eli")}
                                      << QStringLiteral("élo") << QList<int>{0};
    QTest::newRow("no options") << QStringList{} << QString() << QList<int>{};
}

void LookupMatchingTest::matchingIndices()
{
    QFETCH(QStringList, labels);
    QFETCH(QString, query);
    QFETCH(QList<int>, indices);
    QCOMPARE(LookupMatching::matchingIndices(labels, query), indices);
    // matches must agree with matchingIndices for every label, kept or not.
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(LookupMatching::matches(labels.at(i), query), indices.contains(i));
}

void LookupMatchingTest::recipientLabel_data()
{
    QTest::addColumn<QByteArray>("recipient");
    QTest::addColumn<QString>("label");

    // First name, then last name, joined by one blank; a profile is added after " — ".
    QTest::newRow("first name first") << QByteArray(R"({"first_name": "Awa", "last_name": "Diallo"})")
                                      << QStringLiteral("Awa Diallo");
    // A first name that is blank is dropped entirely, leaving no leading space before the last
    // name.
    QTest::newRow("blank first name dropped, profile")
        << QByteArray(R"({"id": 12, "first_name": "   ", "last_name": "Kone", "profile": "Parent"})")
        << QStringLiteral("Kone — Parent");
    // The names are not trimmed one by one: the trailing blank of "Kone " stays in the label.
    QTest::newRow("names joined untrimmed")
        << QByteArray(R"({"first_name": "Awa", "last_name": "Kone "})") << QStringLiteral("Awa Kone ");
    QTest::newRow("profile trimmed") << QByteArray(R"({"last_name": "Kone", "profile": "  Enseignant "})")
                                     << QStringLiteral("Kone — Enseignant");
    QTest::newRow("blank profile left out")
        << QByteArray(R"({"last_name": "Kone", "profile": "  "})") << QStringLiteral("Kone");
    // With no usable names the identifier stands in, still followed by any profile.
    QTest::newRow("identifier only") << QByteArray(R"({"id": 7, "identifier": "awa@ecole.test"})")
                                     << QStringLiteral("awa@ecole.test");
    QTest::newRow("identifier when the names are blank")
        << QByteArray(R"({"first_name": "", "last_name": " ", "identifier": "E123456789", "profile": "Élève"})")
        << QStringLiteral("E123456789 — Élève");
    // A numeric identifier is turned into its text form.
    QTest::newRow("numeric identifier in its text form")
        << QByteArray(R"({"identifier": 4021})") << QStringLiteral("4021");
    // Names that are not strings are ignored, as if absent.
    QTest::newRow("names that are not texts")
        << QByteArray(R"({"first_name": 5, "last_name": null, "identifier": "x"})") << QStringLiteral("x");
    // With neither names nor identifier the label is "Compte", and a profile is still appended; a
    // value that is not a map gives "Compte" too.
    QTest::newRow("nothing at all") << QByteArray(R"({})") << QStringLiteral("Compte");
    QTest::newRow("null identifier and profile")
        << QByteArray(R"({"identifier": null, "profile": null})") << QStringLiteral("Compte");
    QTest::newRow("only a profile") << QByteArray(R"({"profile": "Parent"})") << QStringLiteral("Compte — Parent");
    QTest::newRow("not a map") << QByteArray(R"("Kone")") << QStringLiteral("Compte");
}

void LookupMatchingTest::recipientLabel()
{
    QFETCH(QByteArray, recipient);
    QFETCH(QString, label);
    QCOMPARE(LookupMatching::recipientLabel(parsed(recipient.constData())), label);
}

void LookupMatchingTest::recipientId_data()
{
    QTest::addColumn<QByteArray>("recipient");
    QTest::addColumn<qint64>("id"); // -1: none

    QTest::newRow("whole number") << QByteArray(R"({"id": 12})") << qint64(12);
    // A whole-valued float counts as an id, while text, null, a missing member or a non-map give
    // none.
    QTest::newRow("float") << QByteArray(R"({"id": 7.0})") << qint64(7);
    QTest::newRow("missing") << QByteArray(R"({"identifier": "x"})") << qint64(-1);
    QTest::newRow("null") << QByteArray(R"({"id": null})") << qint64(-1);
    QTest::newRow("text is no id") << QByteArray(R"({"id": "12"})") << qint64(-1);
    QTest::newRow("not a map") << QByteArray(R"([12])") << qint64(-1);
}

void LookupMatchingTest::recipientId()
{
    QFETCH(QByteArray, recipient);
    QFETCH(qint64, id);
    const std::optional<qint64> found = LookupMatching::recipientId(parsed(recipient.constData()));
    // value_or(-1) lets a missing id be compared with the column's -1.
    QCOMPARE(found.value_or(-1), id);
}

// A view hands over maps whose numbers may have become doubles on their way through JavaScript.
void LookupMatchingTest::viewValuesGiveTheSameLabelsAndIds()
{
    // The id arrives as the double 12.0 and the first name is blank, as a map from a view may
    // hold; the anonymous map has only a null id.
    const QVariantMap kone{{QStringLiteral("id"), 12.0},
                           {QStringLiteral("first_name"), QStringLiteral(" ")},
                           {QStringLiteral("last_name"), QStringLiteral("Kone")},
                           {QStringLiteral("profile"), QStringLiteral("Parent")}};
    const QVariantMap anonymous{{QStringLiteral("id"), QVariant::fromValue(nullptr)}};
    const QVariantList recipients{kone, anonymous};

    // The map with only a null id has no names, identifier or profile, so it gets "Compte".
    QCOMPARE(LookupMatching::recipientLabels(recipients),
             (QStringList{QStringLiteral("Kone — Parent"), QStringLiteral("Compte")}));
    QCOMPARE(LookupMatching::recipientLabelOf(kone), QStringLiteral("Kone — Parent"));
    const QVariant id = LookupMatching::recipientIdOf(kone);
    QCOMPARE(id.toLongLong(), qint64(12));
    // A missing id comes back as a null QVariant, and a null QVariant handed over as the list
    // gives no labels.
    QVERIFY(LookupMatching::recipientIdOf(anonymous).isNull());
    QVERIFY(LookupMatching::recipientLabels(QVariant()).isEmpty());
}

void LookupMatchingTest::suggestionRows_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QStringList>("rows");

    const QStringList pupils{QStringLiteral("Awa"), QStringLiteral("Moussa"), QStringLiteral("Fatou")};
    // Rows follow the order of the indices, not of the labels.
    QTest::newRow("in the order given") << pupils << QList<int>{2, 0} << QStringList{"2 Fatou", "0 Awa"};
    QTest::newRow("nothing kept") << pupils << QList<int>{} << QStringList{};
    // With three labels, -1 and 3 name no label and are skipped.
    QTest::newRow("positions outside the labels left out") << pupils << QList<int>{-1, 1, 3} << QStringList{"1 Moussa"};
    // With no labels, every index is out of range, so no rows result.
    QTest::newRow("no labels yet") << QStringList{} << QList<int>{0, 1} << QStringList{};
}

void LookupMatchingTest::suggestionRows()
{
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, indices);
    QFETCH(QStringList, rows);

    // Either order of arrival, as QML bindings give no order between the two.
    LookupSuggestions labelsFirst;
    labelsFirst.setLabels(labels);
    labelsFirst.setIndices(indices);
    QCOMPARE(describe(labelsFirst.suggestionRows()), rows);
    LookupSuggestions indicesFirst;
    indicesFirst.setIndices(indices);
    indicesFirst.setLabels(labels);
    QCOMPARE(describe(indicesFirst.suggestionRows()), rows);
    // The row model exposed by rows() holds the same number of rows as suggestionRows.
    QCOMPARE(indicesFirst.rows()->count(), rows.size());
}

// As the user types, a suggestion still shown keeps its row (and so its delegate); its text
// follows a change of the labels.
void LookupMatchingTest::narrowingKeepsTheRowsStillShown()
{
    LookupSuggestions suggestions;
    suggestions.setLabels({QStringLiteral("Awa DIALLO"), QStringLiteral("Moussa Diop")});
    suggestions.setIndices({0, 1});
    RowListModel *model = suggestions.rows();
    // A persistent index follows its row as rows before it are removed, so it shows where the
    // Moussa row ends up.
    const QPersistentModelIndex moussa = model->index(1);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    // Narrowing to index 1 removes the Awa row, and Moussa's row moves from 1 to 0 instead of
    // being rebuilt.
    suggestions.setIndices({1});
    QCOMPARE(describe(suggestions.suggestionRows()), QStringList{"1 Moussa Diop"});
    QCOMPARE(moussa.row(), 0);

    suggestions.setLabels({QStringLiteral("Awa DIALLO"), QStringLiteral("Moussa DIOP")});
    QCOMPARE(moussa.row(), 0);
    // roleNames().key("label") finds the role number for the label role; the row's text now
    // reflects the new labels.
    QCOMPARE(moussa.data(model->roleNames().key("label")).toString(), QStringLiteral("Moussa DIOP"));
    // No model reset happened during either the narrowing or the label change.
    QCOMPARE(resets.count(), 0);
}

QTEST_GUILESS_MAIN(LookupMatchingTest)
#include "test_lookup_matching.moc"
