// The orientation screen's rules: who manages, what a card shows, the years the form offers and
// the values it starts from.
#include "screens/orientation_screen/orientation_rules.h"

#include <QtTest/QtTest>

// Registering Json as a metatype lets the data columns below carry whole records through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Json)

namespace {

// This is one complete record that the rows start from, so each row changes only the field it
// tests.
const char *kFullRecord =
    R"({"id": 9, "student": {"id": 21, "name": "Awa Kone"}, "academic_year": "2025-2026",
    "student_project": "Médecine", "choices": "Série D", "recommendation": "Renforcer la chimie",
    "decision": "Admise en 2nde C"})";

// merge_patch applies JSON Merge Patch rules: a null value deletes its key and a nested object
// merges into the existing one. So {"student": {"name": null}} keeps id 21 but drops the name.
Json withChange(const char *change)
{
    // Parsing again on each call gives every row its own copy, so one row's change cannot reach
    // another.
    Json record = Json::parse(kFullRecord);
    record.merge_patch(Json::parse(change));
    return record;
}

} // namespace

// Each _data slot builds named rows, and the slot of the same name runs once per row, reading the
// columns with QFETCH; preselection has no table and checks its cases directly.
class OrientationRulesTest : public QObject {
    Q_OBJECT

private slots:
    void management_data();
    void management();
    void card_data();
    void card();
    void academicYears_data();
    void academicYears();
    void initialValues_data();
    void initialValues();
    void saveNeedsPupilAndYear_data();
    void saveNeedsPupilAndYear();
    void preselection();
};

// Role codes match exactly: a list manages when any entry is ROLE_ADMIN, and the lower-case
// spelling does not count.
void OrientationRulesTest::management_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("manages");
    QTest::addColumn<QString>("title");
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << true << "Orientation scolaire";
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << false << "Mon orientation";
    QTest::newRow("pupil") << QStringList{"ROLE_ELEVE"} << false << "Mon orientation";
    QTest::newRow("supervisor") << QStringList{"ROLE_SURVEILLANT"} << false << "Mon orientation";
    QTest::newRow("parent and admin") << QStringList{"ROLE_PARENT", "ROLE_ADMIN"} << true << "Orientation scolaire";
    QTest::newRow("no roles") << QStringList{} << false << "Mon orientation";
    QTest::newRow("lower case is another code") << QStringList{"role_admin"} << false << "Mon orientation";
}

void OrientationRulesTest::management()
{
    QFETCH(QStringList, roles);
    QFETCH(bool, manages);
    QFETCH(QString, title);
    QCOMPARE(orientation::canManage(roles), manages);
    // The title is checked on the canManage result, so it follows the management decision rather
    // than the raw roles.
    QCOMPARE(orientation::screenTitle(orientation::canManage(roles)), title);
}

void OrientationRulesTest::card_data()
{
    QTest::addColumn<Json>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");
    // Each expected line is a label, " : ", then the value, in the order project, choices,
    // recommendation, decision.
    const QStringList all{"Projet : Médecine", "Vœux : Série D", "Recommandation : Renforcer la chimie",
                          "Décision : Admise en 2nde C"};
    QTest::newRow("every line, in order") << Json::parse(kFullRecord) << "Awa Kone · 2025-2026" << all;
    // A value of only whitespace and a null value both drop their line, while the title still
    // reads name · year.
    QTest::newRow("blank recommendation, missing decision")
        << withChange(R"({"recommendation": " \t ", "decision": null})") << "Awa Kone · 2025-2026"
        << QStringList{"Projet : Médecine", "Vœux : Série D"};
    // A null student, a student without a name and a student that is not an object all fall back
    // to "Élève" in the title, and all four lines remain.
    QTest::newRow("without student") << withChange(R"({"student": null})") << "Élève · 2025-2026" << all;
    QTest::newRow("student without name") << withChange(R"({"student": {"name": null}})") << "Élève · 2025-2026" << all;
    QTest::newRow("student not an object") << withChange(R"({"student": "Awa"})") << "Élève · 2025-2026" << all;
    // A missing year still keeps the separator, giving "Awa Kone · " with its trailing space.
    QTest::newRow("without year") << withChange(R"({"academic_year": null})") << "Awa Kone · " << all;
    // Values are not trimmed: " Série D " gives "Vœux :  Série D " with two spaces after the
    // colon, and the empty decision gives no line.
    QTest::newRow("value kept as typed around its text")
        << Json{{"choices", " Série D "}, {"decision", ""}} << "Élève · " << QStringList{"Vœux :  Série D "};
    // Numbers appear in their text form, so academic_year 2026 makes the title "Élève · 2026".
    QTest::newRow("a number is shown in its text form")
        << Json{{"academic_year", 2026}, {"choices", 3}} << "Élève · 2026" << QStringList{"Vœux : 3"};
}

void OrientationRulesTest::card()
{
    QFETCH(Json, record);
    QFETCH(QString, title);
    QFETCH(QStringList, lines);
    QCOMPARE(orientation::cardTitle(record), title);
    QCOMPARE(orientation::cardLines(record), lines);
}

void OrientationRulesTest::academicYears_data()
{
    QTest::addColumn<Json>("reference");
    QTest::addColumn<QStringList>("years");
    // Labels keep the order they were sent in, even though they are not sorted here.
    QTest::newRow("labels in the server's order")
        << Json::parse(R"({"academic_years": [{"id": 2, "label": "2025-2026"}, {"id": 1, "label": "2024-2025"}]})")
        << QStringList{"2025-2026", "2024-2025"};
    QTest::newRow("no key") << Json::parse(R"({"fees": []})") << QStringList{};
    QTest::newRow("items without label give no year")
        << Json::parse(R"({"academic_years": [{"id": 1}, {"id": 2, "name": "2025-2026"}]})") << QStringList{};
    // Plain strings, null items and empty labels yield nothing, and only real non-empty labels
    // survive.
    QTest::newRow("empty labels and non-objects dropped")
        << Json::parse(R"({"academic_years": ["2023-2024", {"label": ""}, null, {"label": "2025-2026"}]})")
        << QStringList{"2025-2026"};
    QTest::newRow("not a list") << Json::parse(R"({"academic_years": {"label": "2025-2026"}})") << QStringList{};
}

void OrientationRulesTest::academicYears()
{
    QFETCH(Json, reference);
    QFETCH(QStringList, years);
    QCOMPARE(orientation::academicYears(reference), years);
}

void OrientationRulesTest::initialValues_data()
{
    QTest::addColumn<Json>("record"); // null: a new record
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QVariant>("studentId"); // invalid: none
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("project");
    const QStringList years{"2025-2026", "2024-2025"};
    // A new form preselects the first offered year, leaves the pupil unset and starts every text
    // field empty.
    QTest::newRow("new record: first year, no pupil") << Json() << years << QVariant() << "2025-2026"
                                                      << "";
    QTest::newRow("new record without years") << Json() << QStringList{} << QVariant() << ""
                                              << "";
    QTest::newRow("edited record keeps its own values")
        << withChange(R"({"academic_year": "2019-2020"})") << years << QVariant(21) << "2019-2020"
        << "Médecine";
    // A record without a year falls back to years.first(), and a null project becomes an empty
    // string.
    QTest::newRow("edited record without year takes the first")
        << withChange(R"({"academic_year": null, "student_project": null})") << years << QVariant(21) << "2025-2026"
        << "";
    // An id stored as 21.0 still gives pupil 21, while the text "21" in the row after it gives no
    // pupil.
    QTest::newRow("pupil id written as a float")
        << withChange(R"({"student": {"id": 21.0}})") << years << QVariant(21) << "2025-2026"
        << "Médecine";
    QTest::newRow("pupil without id") << withChange(R"({"student": {"id": null}})") << years << QVariant()
                                      << "2025-2026"
                                      << "Médecine";
    QTest::newRow("pupil id as text is no id")
        << withChange(R"({"student": {"id": "21"}})") << years << QVariant() << "2025-2026"
        << "Médecine";
}

void OrientationRulesTest::initialValues()
{
    QFETCH(Json, record);
    QFETCH(QStringList, years);
    QFETCH(QVariant, studentId);
    QFETCH(QString, year);
    QFETCH(QString, project);
    const orientation::FormValues values =
        orientation::initialValues(record.is_null() ? std::nullopt : std::optional<Json>(record), years);
    QCOMPARE(values.studentId.has_value(), studentId.isValid());
    if (studentId.isValid())
        QCOMPARE(*values.studentId, studentId.toLongLong());
    QCOMPARE(values.year, year);
    QCOMPARE(values.project, project);
    // Every edited row starts from kFullRecord, so when its choices are still text, the three
    // free-text fields must equal the base record's values.
    if (record.is_null()) {
        QVERIFY(values.choices.isEmpty() && values.recommendation.isEmpty() && values.decision.isEmpty());
    } else if (record.at("choices").is_string()) {
        QCOMPARE(values.choices, QStringLiteral("Série D"));
        QCOMPARE(values.recommendation, QStringLiteral("Renforcer la chimie"));
        QCOMPARE(values.decision, QStringLiteral("Admise en 2nde C"));
    }
}

void OrientationRulesTest::saveNeedsPupilAndYear_data()
{
    QTest::addColumn<QVariant>("studentId");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("saves");
    QTest::newRow("pupil and year") << QVariant(21) << "2025-2026" << true;
    QTest::newRow("no pupil") << QVariant() << "2025-2026" << false;
    QTest::newRow("empty year") << QVariant(21) << "" << false;
    // A year made only of spaces counts as missing, just as an empty one does.
    QTest::newRow("blank year") << QVariant(21) << "  " << false;
    // Only the absence of an id blocks saving, so id 0 is a real pupil.
    QTest::newRow("pupil 0 is still a pupil") << QVariant(0) << "2025-2026" << true;
}

void OrientationRulesTest::saveNeedsPupilAndYear()
{
    QFETCH(QVariant, studentId);
    QFETCH(QString, year);
    QFETCH(bool, saves);
    // An invalid QVariant maps to nullopt, which keeps id 0 distinct from no pupil at all.
    const std::optional<qint64> id = studentId.isValid() ? std::optional<qint64>(studentId.toLongLong()) : std::nullopt;
    QCOMPARE(orientation::canSave(id, year), saves);
}

void OrientationRulesTest::preselection()
{
    // The duplicate 21 shows that the first match wins, giving index 1. A value that is not
    // listed, or nullopt, gives -1.
    const QList<qint64> ids{4, 21, 21};
    QCOMPARE(orientation::studentIndexOf(21, ids), 1);
    QCOMPARE(orientation::studentIndexOf(99, ids), -1);
    QCOMPARE(orientation::studentIndexOf(std::nullopt, ids), -1);
    const QStringList years{"2024-2025", "2025-2026", "2025-2026"};
    QCOMPARE(orientation::yearIndexOf(QStringLiteral("2025-2026"), years), 1);
    QCOMPARE(orientation::yearIndexOf(QStringLiteral("2019-2020"), years), -1);
    // An empty year matches nothing and gives -1, just as a year missing from the list does.
    QCOMPARE(orientation::yearIndexOf(QString(), years), -1);
}

QTEST_APPLESS_MAIN(OrientationRulesTest)
#include "test_orientation_rules.moc"
