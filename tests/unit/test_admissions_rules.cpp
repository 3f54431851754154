// The admissions screen's rules: status labels and filtering, the card texts with their
// fallbacks, the id sent back, and the follow-up's date texts.
#include "screens/admissions_management_screen/admissions_rules.h"

#include <QtTest/QtTest>

#include <optional>

Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Reads one key from each QVariantMap in the list, in list order. A choice that lacks the key
// gives an empty string, because QVariantMap::value returns an invalid QVariant and its toString
// is empty.
QStringList valuesOf(const QVariantList &choices, const char *key)
{
    QStringList values;
    for (const QVariant &choice : choices)
        values.append(choice.toMap().value(QLatin1String(key)).toString());
    return values;
}

// Collects one QString member from each row through a pointer-to-member, in row order, so a test
// can compare a whole column of a table against a QStringList in one QCOMPARE.
template <typename Row> QStringList valuesOf(const QList<Row> &rows, QString Row::*field)
{
    QStringList values;
    for (const Row &row : rows)
        values.append(row.*field);
    return values;
}

} // namespace

class AdmissionsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void statusLabel_data();
    void statusLabel();
    void choiceTables();
    void visibleIndexes_data();
    void visibleIndexes();
    void cardTexts_data();
    void cardTexts();
    void requestId_data();
    void requestId();
    void scheduleTexts();
    void pickedSchedule_data();
    void pickedSchedule();
};

// Known statuses map to accented labels. An unknown status has every underscore turned into a
// space, not only the first: "liste_d_attente" becomes "liste d attente". An unknown status with
// no underscore comes back unchanged. "all" is not a status here, so it stays "all" even though
// its chip is labelled "Toutes".
void AdmissionsRulesTest::statusLabel_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("new") << "nouvelle"
                         << "Nouvelle";
    QTest::newRow("under review") << "en_etude"
                                  << "En étude";
    QTest::newRow("rejected") << "rejetee"
                              << "Rejetée";
    QTest::newRow("unknown: every underscore") << "liste_d_attente"
                                               << "liste d attente";
    QTest::newRow("unknown without underscore") << "admise"
                                                << "admise";
    QTest::newRow("all is no status") << "all"
                                      << "all";
}

void AdmissionsRulesTest::statusLabel()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QCOMPARE(admissions::statusLabel(status), label);
}

// Checks both the order and the content of the three choice tables. The chips begin with "all",
// the filter that shows everything, and then list the same three statuses that statusLabel names.
// The follow-up label for the admission test uses a typographic apostrophe, so a plain one would
// not compare equal.
void AdmissionsRulesTest::choiceTables()
{
    QCOMPARE(valuesOf(admissions::statusChips(), &AdmissionChipRow::value),
             (QStringList{"all", "nouvelle", "en_etude", "rejetee"}));
    QCOMPARE(valuesOf(admissions::statusChips(), &AdmissionChipRow::label),
             (QStringList{"Toutes", "Nouvelle", "En étude", "Rejetée"}));
    QCOMPARE(valuesOf(admissions::followUpTypes(), "value"),
             (QStringList{"reminder", "appointment", "test_admission"}));
    QCOMPARE(valuesOf(admissions::followUpTypes(), "label"),
             (QStringList{"Relance", "Rendez-vous", "Test d’admission"}));
    QCOMPARE(valuesOf(admissions::actionEntries(), &AdmissionActionRow::action),
             (QStringList{"review", "follow_up", "reject"}));
    QCOMPARE(valuesOf(admissions::actionEntries(), &AdmissionActionRow::label),
             (QStringList{"Mettre en étude", "Planifier un suivi", "Rejeter"}));
}

// Each filter row names positions in the seven-request list built in visibleIndexes. The unknown
// "archivee" at 2, the numeric status at 5 and the request with no status at 6 show up only under
// "all".
void AdmissionsRulesTest::visibleIndexes_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("all: every request, unknown and missing statuses too") << "all" << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("new") << "nouvelle" << QList<int>{0, 4};
    QTest::newRow("under review") << "en_etude" << QList<int>{1};
    QTest::newRow("rejected") << "rejetee" << QList<int>{3};
}

void AdmissionsRulesTest::visibleIndexes()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, shown);
    // Two requests share "nouvelle", at 0 and 4, so that filter returns both in list order. The
    // results are positions in this list, not request ids; the request at 6 has an id but no
    // status.
    const QList<Json> requests{Json{{"status", "nouvelle"}},
                               Json{{"status", "en_etude"}},
                               Json{{"status", "archivee"}},
                               Json{{"status", "rejetee"}},
                               Json{{"status", "nouvelle"}},
                               Json{{"status", 3}},
                               Json{{"id", 9}}};
    QCOMPARE(admissions::visibleIndexes(requests, filter), shown);
    // An empty list gives no indexes whatever the filter, "all" included.
    QVERIFY(admissions::visibleIndexes({}, filter).isEmpty());
}

// The title falls back to "Élève". The subtitle is "parent · phone" on one line and "class ·
// source" on the next. A third line, "N suivi(s) planifié(s)", appears only when follow_ups is an
// array with at least one entry; an empty array adds nothing.
void AdmissionsRulesTest::cardTexts_data()
{
    QTest::addColumn<Json>("request");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("complete, no follow-up") << Json{{"student_name", "Kevin Adjoumani"},
                                                    {"parent_name", "Paul Adjoumani"},
                                                    {"phone", "+225 07 08"},
                                                    {"class", "6e"},
                                                    {"source", "Site web"},
                                                    {"follow_ups", Json::array()}}
                                            << "Kevin Adjoumani"
                                            << "Paul Adjoumani · +225 07 08\n6e · Site web";
    // The parent has no fallback text, so a card with no keys has a subtitle that starts with " ·
    // ". Phone, class and source each have their own fallback.
    QTest::newRow("every key absent") << Json::object() << "Élève"
                                      << " · Téléphone non renseigné\nClasse non renseignée · Sans source";
    // A JSON null takes the same fallback as a missing key, so these texts match the row above
    // word for word.
    QTest::newRow("null values take their fallbacks")
        << Json{{"student_name", nullptr}, {"parent_name", nullptr}, {"phone", nullptr},
                {"class", nullptr},        {"source", nullptr},      {"follow_ups", nullptr}}
        << "Élève"
        << " · Téléphone non renseigné\nClasse non renseignée · Sans source";
    QTest::newRow("three follow-ups give a third line")
        << Json{{"student_name", "Inès"},
                {"parent_name", "Sandrine"},
                {"phone", "05"},
                {"class", "2nde"},
                {"source", "Recommandation"},
                {"follow_ups", Json::array({Json::object(), Json::object(), Json::object()})}}
        << "Inès"
        << "Sandrine · 05\n2nde · Recommandation\n3 suivi(s) planifié(s)";
    // The text "2" is not an array, so it counts as zero follow-ups: there is no third line, and
    // no attempt is made to read a number from the text.
    QTest::newRow("follow-ups that are no list count as none")
        << Json{{"follow_ups", "2"}} << "Élève"
        << " · Téléphone non renseigné\nClasse non renseignée · Sans source";
    // Values that are not strings are shown in a text form: 42 gives "42", true gives "true", and
    // the object gives "{name: 6e}". An empty source stays empty instead of becoming "Sans
    // source", so a fallback applies only to missing or null values.
    QTest::newRow("values in their text form") << Json{{"student_name", 42},
                                                       {"parent_name", true},
                                                       {"phone", 70809010},
                                                       {"class", {{"name", "6e"}}},
                                                       {"source", ""}}
                                               << "42"
                                               << "true · 70809010\n{name: 6e} · ";
}

void AdmissionsRulesTest::cardTexts()
{
    QFETCH(Json, request);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QCOMPARE(admissions::cardTitle(request), title);
    QCOMPARE(admissions::cardSubtitle(request), subtitle);
}

// A float with no fraction, 2301.0, comes back as the qint64 2301. The text "2301" is not parsed,
// and a missing id gives an empty optional; in both of those cases there is nothing to send.
void AdmissionsRulesTest::requestId_data()
{
    QTest::addColumn<Json>("request");
    QTest::addColumn<std::optional<qint64>>("id");
    QTest::newRow("integer") << Json{{"id", 2301}} << std::optional<qint64>(2301);
    QTest::newRow("float is sent as an integer") << Json{{"id", 2301.0}} << std::optional<qint64>(2301);
    QTest::newRow("text is no id") << Json{{"id", "2301"}} << std::optional<qint64>();
    QTest::newRow("missing") << Json{{"status", "nouvelle"}} << std::optional<qint64>();
}

void AdmissionsRulesTest::requestId()
{
    QFETCH(Json, request);
    QFETCH(std::optional<qint64>, id);
    QCOMPARE(admissions::requestId(request), id);
}

// scheduleText shows dd/MM/yyyy à HH:mm and drops the seconds. scheduleIso gives local ISO text
// with milliseconds and no zone suffix, so a time with no seconds still ends in ":00.000".
void AdmissionsRulesTest::scheduleTexts()
{
    const QDateTime morning(QDate(2026, 3, 15), QTime(9, 5));
    QCOMPARE(admissions::scheduleText(morning), QStringLiteral("15/03/2026 à 09:05"));
    QCOMPARE(admissions::scheduleIso(morning), QStringLiteral("2026-03-15T09:05:00.000"));
    // A default schedule keeps the milliseconds of the moment the dialog opened.
    const QDateTime opened(QDate(2026, 12, 1), QTime(23, 59, 7, 45));
    // The text form hides the seconds, 07.045 here, which the ISO form below keeps in full.
    QCOMPARE(admissions::scheduleText(opened), QStringLiteral("01/12/2026 à 23:59"));
    QCOMPARE(admissions::scheduleIso(opened), QStringLiteral("2026-12-01T23:59:07.045"));
}

// The picked moment is built from a day, an hour and a minute, with seconds and milliseconds
// always zero. An invalid day, or hour 24, yields no moment, and the test compares that to the
// empty string.
void AdmissionsRulesTest::pickedSchedule_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("iso");
    QTest::newRow("picked day and time, seconds zero") << QDate(2026, 3, 20) << 16 << 30 << "2026-03-20T16:30:00.000";
    QTest::newRow("midnight") << QDate(2026, 3, 20) << 0 << 0 << "2026-03-20T00:00:00.000";
    QTest::newRow("no day") << QDate() << 16 << 30 << "";
    QTest::newRow("no such hour") << QDate(2026, 3, 20) << 24 << 0 << "";
}

void AdmissionsRulesTest::pickedSchedule()
{
    QFETCH(QDate, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, iso);
    // The ternary turns "no moment" into an empty QString, so a single iso column covers both the
    // valid and the invalid rows.
    const std::optional<QDateTime> moment = admissions::pickedSchedule(day, hour, minute);
    QCOMPARE(moment ? admissions::scheduleIso(*moment) : QString(), iso);
}

// The tests run without an application object; every check here calls functions directly and waits
// for nothing.
QTEST_APPLESS_MAIN(AdmissionsRulesTest)
#include "test_admissions_rules.moc"
