// The portal of parents, pupils and teachers: what it requests, how it words the records, where
// its links lead, and how its loads behave against a loopback server.
#include "models/dashboard_data.h"
#include "screens/role_portal/portal_rules.h"
#include "screens/role_portal/role_portal_state.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"

#include <QtTest/QtTest>

using portal::Kind;

// Lets portal::Kind serve as a QTest data column type, as addColumn<Kind> and QFETCH(Kind, ...)
// require.
Q_DECLARE_METATYPE(portal::Kind)

namespace {

// Aborts the run on malformed table JSON, so a typo cannot quietly turn into an empty value that a
// check might still match.
Json parsed(const char *text)
{
    const std::optional<Json> value = json::parse(QByteArray(text));
    if (!value)
        qFatal("bad JSON in a test table: %s", text);
    return *value;
}

// Turns a parsed JSON array into a list of its items, the form portal::Lists holds.
QList<Json> parsedList(const char *text)
{
    QList<Json> list;
    for (const Json &item : parsed(text))
        list.append(item);
    return list;
}

// First name is always "Awa"; a class is set only when classId is given, and it is always named
// "6e A". The headers below show the name as last then first, as in "Sow Awa".
StudentSummary pupil(qint64 id, const QString &last, std::optional<qint64> classId = std::nullopt)
{
    StudentSummary s;
    s.id = id;
    s.lastName = last;
    s.firstName = QStringLiteral("Awa");
    if (classId)
        s.schoolClass = SchoolClass{*classId, QStringLiteral("6e A"), 30};
    return s;
}

// Joins name=value pairs with '&' in the order the filters are stored, so the text also checks the
// filter order.
QString filtersText(const portal::Filters &filters)
{
    QStringList parts;
    for (const auto &[name, value] : filters)
        parts.append(name + QLatin1Char('=') + value);
    return parts.join(QLatin1Char('&'));
}

// Every request of one load, as "key?filters/size" in request order.
QStringList requestsText(const QList<portal::ModuleRequest> &requests)
{
    QStringList lines;
    // For example, key "notes" with filter student_id=12 and 6 per page gives
    // "notes?student_id=12/6"; without filters it gives "notes?/6".
    for (const portal::ModuleRequest &r : requests)
        lines.append(QStringLiteral("%1?%2/%3").arg(r.key, filtersText(r.filters)).arg(r.itemsPerPage));
    return lines;
}

// Reads the route's "filters" map. QVariantMap iterates in key order, and a route without filters
// yields an empty string.
QString filtersOf(const ScreenRoute &route)
{
    const QVariantMap filters = route.properties.value(QStringLiteral("filters")).toMap();
    QStringList parts;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + it.value().toString());
    return parts.join(QLatin1Char('&'));
}

// Pupil as the server sends it: matricule "M" followed by the id, and a class under "class" only
// when classId is given.
Json pupilJson(qint64 id, const char *last, std::optional<qint64> classId)
{
    Json s{{"id", id}, {"matricule", "M" + std::to_string(id)}, {"last_name", last}, {"first_name", "Awa"}};
    if (classId)
        s["class"] = Json{{"id", *classId}, {"name", "6e"}};
    return s;
}

} // namespace

class PortalRulesTest : public QObject {
    Q_OBJECT

private slots:
    void kindFollowsRoles_data();
    void kindFollowsRoles();
    void attendanceStates_data();
    void attendanceStates();
    void absenceCounterComparesExactly();
    void teacherCountersPreferMetrics();
    void forClass_data();
    void forClass();
    void loadStudentId_data();
    void loadStudentId();
    void requestsPerPortal_data();
    void requestsPerPortal();
    void routes_data();
    void routes();
    void headers_data();
    void headers();
    void sectionRows_data();
    void sectionRows();
    void sectionsShowThreeRowsAtMost();
    void parentGradesAreGroupedNotRowed();
    void personAndLabel_data();
    void personAndLabel();
    void overviewAspect_data();
    void overviewAspect();

    void loadRequestsForTheFollowedChild();
    void oneFailingListFailsTheLoadAndKeepsTheOldLists();
    void pupilsFailureRequestsNoList();
    void newestLoadWins_data();
    void newestLoadWins();
};

// Roles are ranked teacher, then pupil, then parent, whatever order they come in; with no role at
// all the parent portal is used.
void PortalRulesTest::kindFollowsRoles_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QString>("kind");
    QTest::newRow("teacher wins over pupil") << QStringList{"ROLE_ELEVE", "ROLE_ENSEIGNANT"} << "teacher";
    QTest::newRow("pupil wins over parent") << QStringList{"ROLE_PARENT", "ROLE_ELEVE"} << "student";
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << "parent";
    QTest::newRow("nobody signed in") << QStringList{} << "parent";
}

void PortalRulesTest::kindFollowsRoles()
{
    QFETCH(QStringList, roles);
    QFETCH(QString, kind);
    // kindName turns the chosen kind into the text compared here.
    QCOMPARE(portal::kindName(portal::kindFor(roles)), kind);
}

// Known states match in any case ("Present", "ABSENT"). An unknown state such as "late" keeps its
// own text and gets absent red, and an empty state reads "Présence", also in red.
void PortalRulesTest::attendanceStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("color");
    QTest::newRow("present") << "present"
                             << "Présent"
                             << "#0e8a61";
    QTest::newRow("Present, any case") << "Present"
                                       << "Présent"
                                       << "#0e8a61";
    QTest::newRow("absent") << "ABSENT"
                            << "Absent"
                            << "#c13b32";
    QTest::newRow("Retard") << "Retard"
                            << "Retard"
                            << "#e09f00";
    QTest::newRow("excuse") << "excuse"
                            << "Absence excusée"
                            << "#e09f00";
    QTest::newRow("late stays as written, red") << "late"
                                                << "late"
                                                << "#c13b32";
    QTest::newRow("no state") << ""
                              << "Présence"
                              << "#c13b32";
}

void PortalRulesTest::attendanceStates()
{
    QFETCH(QString, state);
    QFETCH(QString, label);
    QFETCH(QString, color);
    QCOMPARE(portal::stateLabel(state), label);
    // QColor::name gives the colour as lower-case "#rrggbb", the form the table uses.
    QCOMPARE(portal::stateColor(state).name(), color);
}

// Only the exact lower-case "present" is left out of the absence counter, so "Present", "absent"
// and the stateless entry make 3. The notes counter counts the two entries, and the third counter,
// given nothing, reads 0.
void PortalRulesTest::absenceCounterComparesExactly()
{
    portal::Lists lists;
    lists.attendance = parsedList(R"([{"state": "present"}, {"state": "Present"}, {"state": "absent"}, {}])");
    lists.notes = parsedList(R"([{}, {}])");
    const QList<portal::Counter> counters = portal::counters(Kind::Parent, std::nullopt, lists);
    QCOMPARE(counters.size(), 3);
    QCOMPARE(counters.at(0).label, QStringLiteral("Notes récentes"));
    QCOMPARE(counters.at(0).value, QStringLiteral("2"));
    QCOMPARE(counters.at(1).label, QStringLiteral("Absences/retards"));
    QCOMPARE(counters.at(1).value, QStringLiteral("3"));
    QCOMPARE(counters.at(2).value, QStringLiteral("0"));

    // "Present" counts as missing, yet its row reads as present.
    const portal::Section attendance = portal::sections(Kind::Parent, lists).at(1);
    QCOMPARE(attendance.rows.at(1).title, QStringLiteral("Présent"));
    QCOMPARE(attendance.rows.at(1).dot->name(), QStringLiteral("#0e8a61"));
}

// With no dashboard the teacher counters are Classes 0, sessions counted from the timetable (3)
// and evaluations counted from the notes (1). Once the dashboard has metrics, classes and
// evaluations come from them, with 12.5 kept as "12.5", while the sessions count still comes from
// the timetable.
void PortalRulesTest::teacherCountersPreferMetrics()
{
    portal::Lists lists;
    lists.timetable = parsedList(R"([{}, {}, {}])");
    lists.notes = parsedList(R"([{}])");
    // Renders each counter as "label=value" so the order and values of all three are checked
    // together.
    const auto values = [&](const std::optional<DashboardData> &dashboard) {
        QStringList texts;
        for (const portal::Counter &c : portal::counters(Kind::Teacher, dashboard, lists))
            texts.append(c.label + QLatin1Char('=') + c.value);
        return texts;
    };
    QCOMPARE(values(std::nullopt), (QStringList{"Classes=0", "Séances=3", "Évaluations=1"}));
    DashboardData dashboard;
    dashboard.metrics = {{QStringLiteral("classes"), 4}, {QStringLiteral("evaluations"), 12.5}};
    QCOMPARE(values(dashboard), (QStringList{"Classes=4", "Séances=3", "Évaluations=12.5"}));
}

void PortalRulesTest::forClass_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("classId"); // 0: none
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("no class: all") << Kind::Student << 0 << QStringList{"a", "b", "c", "d", "e", "f"};
    QTest::newRow("teacher: all") << Kind::Teacher << 4 << QStringList{"a", "b", "c", "d", "e", "f"};
    QTest::newRow("class 4") << Kind::Parent << 4 << QStringList{"a", "b"};
    QTest::newRow("class 9") << Kind::Parent << 9 << QStringList{"c"};
}

void PortalRulesTest::forClass()
{
    QFETCH(Kind, kind);
    QFETCH(int, classId);
    QFETCH(QStringList, kept);
    const QList<Json> entries = parsedList(R"([
        {"title": "a", "group_class": {"class": {"id": 4}}},
        {"title": "b", "group_class": {"class": {"id": 4.7}}},
        {"title": "c", "group_class": {"class": {"id": 9}}},
        {"title": "d", "group_class": {"class": {"id": "4"}}},
        {"title": "e", "group_class": {"id": 4}},
        {"title": "f"}
    ])");
    QStringList titles;
    // A classId of 0 means no class, so it is passed as nullopt.
    for (const Json &e : portal::forClass(entries, classId ? std::optional<qint64>(classId) : std::nullopt, kind))
        titles.append(json::toQString(e.at("title").get<std::string>()));
    QCOMPARE(titles, kept);
}

// A requested id comes first, then the current one, then the first pupil (id 1). With no pupils
// there is no id, and a teacher never gets one.
void PortalRulesTest::loadStudentId_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("withPupils");
    QTest::addColumn<int>("expected"); // 0: none
    QTest::newRow("asked for") << Kind::Parent << 2 << 1 << true << 2;
    QTest::newRow("refresh keeps the current") << Kind::Parent << 0 << 2 << true << 2;
    QTest::newRow("first load takes the first") << Kind::Parent << 0 << 0 << true << 1;
    QTest::newRow("no pupil") << Kind::Student << 0 << 0 << false << 0;
    QTest::newRow("never for a teacher") << Kind::Teacher << 2 << 2 << true << 0;
}

void PortalRulesTest::loadStudentId()
{
    QFETCH(Kind, kind);
    QFETCH(int, requested);
    QFETCH(int, current);
    QFETCH(bool, withPupils);
    QFETCH(int, expected);
    const QList<StudentSummary> pupils =
        withPupils ? QList<StudentSummary>{pupil(1, "Diallo"), pupil(2, "Sow")} : QList<StudentSummary>{};
    // Maps the table's 0 to nullopt, matching the "0: none" convention of the columns.
    const auto id = [](int v) { return v ? std::optional<qint64>(v) : std::nullopt; };
    QCOMPARE(portal::loadStudentId(kind, id(requested), id(current), pupils), id(expected));
}

// Requests always come in the order notes, attendance, timetable, course_content, payments. The
// per-pupil lists ask for 6 items filtered by student_id when there is a pupil. The timetable asks
// for 12, filtered by class_id only when the pupil has a class. Course content is never filtered,
// and a teacher gets no filters and no payments.
void PortalRulesTest::requestsPerPortal_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("studentId"); // 0: none
    QTest::addColumn<int>("classId");   // of the selected pupil; 0: no class
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("parent, second child")
        << Kind::Parent << 12 << 4
        << QStringList{"notes?student_id=12/6", "attendance?student_id=12/6", "timetable?class_id=4/12",
                       "course_content?/6", "payments?student_id=12/6"};
    QTest::newRow("parent without children")
        << Kind::Parent << 0 << 0
        << QStringList{"notes?/6", "attendance?/6", "timetable?/12", "course_content?/6", "payments?/6"};
    QTest::newRow("pupil without class") << Kind::Student << 3 << 0
                                         << QStringList{"notes?student_id=3/6", "attendance?student_id=3/6",
                                                        "timetable?/12", "course_content?/6",
                                                        "payments?student_id=3/6"};
    QTest::newRow("teacher: no filter, no payments")
        << Kind::Teacher << 0 << 4 << QStringList{"notes?/6", "attendance?/6", "timetable?/12", "course_content?/6"};
}

void PortalRulesTest::requestsPerPortal()
{
    QFETCH(Kind, kind);
    QFETCH(int, studentId);
    QFETCH(int, classId);
    QFETCH(QStringList, requests);
    std::optional<StudentSummary> selected;
    // A teacher is still given a pupil with class 4, so the teacher row shows that a selected
    // pupil is ignored.
    if (studentId || kind == Kind::Teacher)
        selected = pupil(studentId, "Sow", classId ? std::optional<qint64>(classId) : std::nullopt);
    const std::optional<qint64> id = studentId ? std::optional<qint64>(studentId) : std::nullopt;
    QCOMPARE(requestsText(portal::moduleRequests(kind, id, selected)), requests);
}

// Timetable and resources are filtered by class_id only when the pupil has a class and the viewer
// is not a teacher. Notes and sanctions are filtered by student_id even without a class. Messages
// get no filter, and orientation, meetings, infirmary and authorizations open their own screens.
void PortalRulesTest::routes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("pupilWithClass");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("filters");
    QTest::newRow("timetable of the child's class") << "timetable" << Kind::Parent << true << "ModuleListScreen"
                                                    << "class_id=4";
    QTest::newRow("resources of the pupil's class") << "resources" << Kind::Student << true << "ModuleListScreen"
                                                    << "class_id=4";
    QTest::newRow("timetable without class") << "timetable" << Kind::Student << false << "ModuleListScreen"
                                             << "";
    QTest::newRow("teacher's timetable") << "timetable" << Kind::Teacher << true << "ModuleListScreen"
                                         << "";
    QTest::newRow("grades of the child") << "notes" << Kind::Parent << true << "ModuleListScreen"
                                         << "student_id=12";
    QTest::newRow("sanctions of the child") << "sanctions" << Kind::Parent << false << "ModuleListScreen"
                                            << "student_id=12";
    QTest::newRow("teacher's grades") << "notes" << Kind::Teacher << true << "ModuleListScreen"
                                      << "";
    QTest::newRow("messages") << "messages" << Kind::Parent << true << "ModuleListScreen"
                              << "";
    QTest::newRow("orientation") << "orientation" << Kind::Parent << true << "OrientationScreen"
                                 << "";
    QTest::newRow("meetings") << "parent_teacher_meetings" << Kind::Parent << true << "ParentTeacherMeetingsScreen"
                              << "";
    QTest::newRow("infirmary") << "infirmary" << Kind::Parent << true << "InfirmaryScreen"
                               << "";
    QTest::newRow("authorizations") << "activity_authorizations" << Kind::Parent << true
                                    << "ActivityAuthorizationsScreen"
                                    << "";
}

void PortalRulesTest::routes()
{
    QFETCH(QString, key);
    QFETCH(Kind, kind);
    QFETCH(bool, pupilWithClass);
    QFETCH(QString, screen);
    QFETCH(QString, filters);
    const StudentSummary shown = pupil(12, "Sow", pupilWithClass ? std::optional<qint64>(4) : std::nullopt);
    // A teacher gets no student id, so the routes for a teacher carry no student filter.
    const std::optional<qint64> studentId = kind == Kind::Teacher ? std::nullopt : std::optional<qint64>(12);
    const ScreenRoute route = portal::routeFor(key, kind, shown, studentId);
    QCOMPARE(route.typeName, screen);
    QCOMPARE(filtersOf(route), filters);
    // List-screen routes carry the module key and embedded=false; a dedicated screen's route
    // carries no properties at all.
    if (screen == QLatin1String("ModuleListScreen")) {
        QCOMPARE(route.properties.value(QStringLiteral("moduleKey")).toString(), key);
        QCOMPARE(route.properties.value(QStringLiteral("embedded")), QVariant(false));
    } else {
        QVERIFY(route.properties.isEmpty());
    }
}

void PortalRulesTest::headers_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("pupil"); // 0: none, 1: with class, 2: without class
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("parent") << Kind::Parent << 1 << "Suivi de mes enfants"
                            << "Les informations essentielles pour accompagner leur scolarité.";
    QTest::newRow("teacher") << Kind::Teacher << 1 << "Mon espace enseignant"
                             << "Classes, séances, appels et évaluations au même endroit.";
    QTest::newRow("pupil with class") << Kind::Student << 1 << "Ma scolarité"
                                      << "Sow Awa · 6e A";
    QTest::newRow("pupil without class") << Kind::Student << 2 << "Ma scolarité"
                                         << "Sow Awa · Classe non renseignée";
    QTest::newRow("no pupil") << Kind::Student << 0 << "Ma scolarité"
                              << "Retrouvez vos résultats et votre vie scolaire.";
}

void PortalRulesTest::headers()
{
    QFETCH(Kind, kind);
    QFETCH(int, pupil);
    QFETCH(QString, title);
    QFETCH(QString, text);
    std::optional<StudentSummary> shown;
    if (pupil)
        shown = ::pupil(3, "Sow", pupil == 1 ? std::optional<qint64>(4) : std::nullopt);
    const portal::Header header = portal::header(kind, shown);
    QCOMPARE(header.title, title);
    QCOMPARE(header.text, text);
}

// Each row puts one entry in a section of the given kind and checks the first row's texts. Amounts
// get space-separated thousands: "15000" gives "15 000 FCFA", 2500.5 gives "2 500.50" and
// non-numeric text gives 0. Subtitle parts are joined with " · " even when the first part is
// empty.
void PortalRulesTest::sectionRows_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("trailing"); // "(none)" when the row has none

    QTest::newRow("pupil grade")
        << Kind::Student << 0
        << R"({"subject": {"name": "Maths"}, "evaluation_date": "2024-03-05", "period": "T1", "score": 14.5})"
        << "Maths"
        << "2024-03-05 · T1"
        << "14.5";
    QTest::newRow("pupil grade without subject nor score")
        << Kind::Student << 0 << R"({"subject": {"name": "  "}, "period": "T2"})"
        << "Évaluation"
        << " · T2"
        << "—";
    QTest::newRow("attendance without observation")
        << Kind::Parent << 1 << R"({"state": "absent", "date": "2024-03-05", "observation": null})"
        << "Absent"
        << "2024-03-05 · Sans observation"
        << "(none)";
    QTest::newRow("course content") << Kind::Parent << 2 << R"({"subject": {"name": "SVT"}, "homework": "Exercice 3"})"
                                    << "Cours"
                                    << "SVT · Exercice 3"
                                    << "(none)";
    QTest::newRow("course content without homework") << Kind::Student << 2 << R"({"title": "Chapitre 2"})"
                                                     << "Chapitre 2"
                                                     << " · Aucun devoir"
                                                     << "(none)";
    QTest::newRow("payment as text") << Kind::Parent << 3
                                     << R"({"amount": "15000", "date": "2024-01-10", "receipt_number": "R-1"})"
                                     << "15 000 FCFA"
                                     << "2024-01-10 · Reçu R-1"
                                     << "(none)";
    QTest::newRow("payment not a number, no receipt")
        << Kind::Parent << 3 << R"({"amount": "beaucoup", "date": "2024-01-10"})"
        << "0 FCFA"
        << "2024-01-10 · Reçu —"
        << "(none)";
    QTest::newRow("payment with decimals") << Kind::Student << 3 << R"({"amount": 2500.5})"
                                           << "2 500.50 FCFA"
                                           << " · Reçu —"
                                           << "(none)";
    QTest::newRow("teacher session")
        << Kind::Teacher << 0
        << R"({"day": "Lundi", "starts_at": "08:00", "ends_at": "10:00", "group_class": {"name": "6e A"}})"
        << "Cours"
        << "Lundi · 08:00–10:00 · 6e A"
        << "(none)";
    QTest::newRow("teacher evaluation of a pupil known by matricule")
        << Kind::Teacher << 1
        << R"({"student": {"first_name": " ", "matricule": 2024017}, "subject": {"name": "Physique"}, "evaluation_date": "2024-02-01", "score": 12})"
        << "2024017"
        << "Physique · 2024-02-01"
        << "12";
    QTest::newRow("teacher logbook") << Kind::Teacher << 2
                                     << R"({"title": "Fractions", "group_class": {"name": "5e B"}})"
                                     << "Fractions"
                                     << "5e B · "
                                     << "(none)";
}

void PortalRulesTest::sectionRows()
{
    QFETCH(Kind, kind);
    QFETCH(int, section);
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, trailing);
    // The same single entry goes into all five lists, so whichever list a section reads, its first
    // row comes from this entry.
    const QList<Json> one{parsed(entry.toUtf8().constData())};
    portal::Lists lists{one, one, one, one, one};
    const portal::Row row = portal::sections(kind, lists).at(section).rows.at(0);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
    // Rows without trailing text show as "(none)", so rows with and without trailing text share
    // one column.
    QCOMPARE(row.trailing.value_or(QStringLiteral("(none)")), trailing);
}

// Five attendance entries give three rows, the first three in order. A pupil's portal has four
// sections, the attendance section is shown with a 260 ms delay, and the notes section, with
// nothing in it, is empty and shows its empty text.
void PortalRulesTest::sectionsShowThreeRowsAtMost()
{
    portal::Lists lists;
    lists.attendance =
        parsedList(R"([{"state": "a"}, {"state": "b"}, {"state": "c"}, {"state": "d"}, {"state": "e"}])");
    const QList<portal::Section> sections = portal::sections(Kind::Student, lists);
    QCOMPARE(sections.size(), 4);
    const portal::Section &attendance = sections.at(1);
    QCOMPARE(attendance.title, QStringLiteral("Présences récentes"));
    QCOMPARE(attendance.moduleKey, QStringLiteral("attendance"));
    QCOMPARE(attendance.delayMs, 260);
    QCOMPARE(attendance.rows.size(), 3);
    QCOMPARE(attendance.rows.at(2).title, QStringLiteral("c"));
    QVERIFY(!attendance.empty);
    QVERIFY(sections.at(0).empty);
    QCOMPARE(sections.at(0).emptyText, QStringLiteral("Aucune note publiée."));
}

// A parent's five notes make a grouped section with no rows that is still not empty. A teacher's
// sections are the three listed, with no grades-by-pupil section.
void PortalRulesTest::parentGradesAreGroupedNotRowed()
{
    portal::Lists lists;
    lists.notes = parsedList(R"([{}, {}, {}, {}, {}])");
    const QList<portal::Section> parent = portal::sections(Kind::Parent, lists);
    QCOMPARE(parent.size(), 4);
    QCOMPARE(parent.at(0).title, QStringLiteral("Notes par élève et matière"));
    QCOMPARE(parent.at(0).caption, QStringLiteral("Élève → matière → période académique"));
    QVERIFY(parent.at(0).notesByStudent);
    QVERIFY(!parent.at(0).empty);
    QVERIFY(parent.at(0).rows.isEmpty());

    const QList<portal::Section> teacher = portal::sections(Kind::Teacher, lists);
    QStringList titles;
    for (const portal::Section &s : teacher)
        titles.append(s.title);
    QCOMPARE(titles, (QStringList{"Mes prochaines séances", "Évaluations récentes", "Cahier de textes"}));
}

// person joins the non-blank first and last names, falls back to the matricule and then to
// "Élève", and gives "Élève" for a non-map. label is the "name" string as stored, spaces included,
// and empty when "name" is missing or not a string.
void PortalRulesTest::personAndLabel_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("label");
    QTest::newRow("not a map") << R"("Awa")"
                               << "Élève"
                               << "";
    QTest::newRow("names in order, blank dropped") << R"({"first_name": "Awa", "last_name": "Sow", "name": " 6e A "})"
                                                   << "Awa Sow"
                                                   << " 6e A ";
    QTest::newRow("last name only") << R"({"first_name": "", "last_name": "Sow"})"
                                    << "Sow"
                                    << "";
    QTest::newRow("matricule") << R"({"first_name": " ", "matricule": "M-1", "name": "  "})"
                               << "M-1"
                               << "";
    QTest::newRow("nothing") << R"({"first_name": 5, "name": 7})"
                             << "Élève"
                             << "";
}

void PortalRulesTest::personAndLabel()
{
    QFETCH(QString, value);
    QFETCH(QString, person);
    QFETCH(QString, label);
    const Json v = parsed(value.toUtf8().constData());
    QCOMPARE(portal::person(v), person);
    QCOMPARE(portal::label(v), label);
    // A fallback replaces a label that is blank once trimmed; " 6e A " is kept as it is.
    QCOMPARE(portal::label(v, QStringLiteral("Cours")), label.trimmed().isEmpty() ? QStringLiteral("Cours") : label);
}

// The aspect changes at a width of 430: 429.9 still gets 0.96, while 430.0 gets 1.45.
void PortalRulesTest::overviewAspect_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("aspect");
    QTest::newRow("429") << 429.9 << 0.96;
    QTest::newRow("430") << 430.0 << 1.45;
}

void PortalRulesTest::overviewAspect()
{
    QFETCH(double, width);
    QFETCH(double, aspect);
    // QCOMPARE on doubles uses a fuzzy compare, so the values from the table match without exact
    // bit equality.
    QCOMPARE(portal::overviewTileAspect(width), aspect);
}

// ---- Loads against a loopback server ----

namespace {

// The state does not load until start(), so each test sets the server's answers before anything is
// requested.
struct PortalFixture {
    explicit PortalFixture(const QStringList &roles) : s(SessionFixture::State::SignedIn, roles) {}

    // Each list endpoint answers one item with id 1; a test can replace one of them afterwards.
    void serveLists()
    {
        for (const char *path :
             {"/api/notes", "/api/attendance", "/api/timetable", "/api/course-content", "/api/payments"})
            s.fixture.server.answer(QString::fromLatin1(path), FakeReply::ok(Json::array({Json{{"id", 1}}})));
    }

    // The session is set before componentComplete, and the load that follows is awaited through
    // settle().
    void start()
    {
        state.setSession(&s.session);
        state.componentComplete();
    }

    // Waits up to test::kWaitMs for loading to end and returns false on timeout, so callers wrap
    // it in QVERIFY.
    bool settle()
    {
        return QTest::qWaitFor([&] { return !state.loading(); }, test::kWaitMs);
    }

    // Query string of the last request made to the path, or "(none)" if that path was never
    // requested.
    QString queryOf(const char *path) const
    {
        const QList<RecordedRequest> requests = s.fixture.server.requestsTo(QString::fromLatin1(path));
        return requests.isEmpty() ? QStringLiteral("(none)") : requests.last().target.section(QLatin1Char('?'), 1);
    }

    SessionFixture s;
    RolePortalScreenState state;
};

} // namespace

// The first load fetches up to 100 pupils and follows the first child, 11. After choosing child
// 12, the lists are requested for that child and the timetable for its class 4. Course content is
// requested without a filter, yet only the entry of class 4 is shown, and a retry keeps child 12.
void PortalRulesTest::loadRequestsForTheFollowedChild()
{
    PortalFixture f({QStringLiteral("ROLE_PARENT")});
    f.s.fixture.server.answer("/api/students",
                              FakeReply::ok(Json::array({pupilJson(11, "Diallo", 3), pupilJson(12, "Sow", 4)})));
    f.serveLists();
    // Replaces the course-content answer set by serveLists with one entry for class 3 and one for
    // class 4.
    f.s.fixture.server.answer("/api/course-content", FakeReply::ok(parsed(R"([
        {"title": "a", "group_class": {"class": {"id": 3}}}, {"title": "b", "group_class": {"class": {"id": 4}}}])")));
    f.start();
    QVERIFY(f.settle());
    QCOMPARE(f.queryOf("/api/students"), QStringLiteral("page=1&itemsPerPage=100"));
    QCOMPARE(f.state.selectedStudentId(), QVariant(qint64(11)));
    QCOMPARE(f.queryOf("/api/notes"), QStringLiteral("page=1&itemsPerPage=6&student_id=11"));

    f.state.selectStudent(12);
    // Waits for the choice to take effect before settling, since settle alone could return while
    // the earlier load's loading flag is already off.
    QVERIFY(QTest::qWaitFor([&] { return f.state.selectedStudentId() == QVariant(qint64(12)); }, test::kWaitMs));
    QVERIFY(f.settle());
    QCOMPARE(f.queryOf("/api/payments"), QStringLiteral("page=1&itemsPerPage=6&student_id=12"));
    QCOMPARE(f.queryOf("/api/timetable"), QStringLiteral("page=1&itemsPerPage=12&class_id=4"));
    QCOMPARE(f.queryOf("/api/course-content"), QStringLiteral("page=1&itemsPerPage=6"));
    const QList<RolePortalScreenState::EntryRow> content =
        f.state.entryRows(f.state.sectionRows().at(2).section.moduleKey);
    QCOMPARE(content.size(), 1);
    QCOMPARE(content.at(0).title, QStringLiteral("b"));

    // A refresh keeps the chosen child.
    f.s.fixture.server.clearRequests();
    f.state.retry();
    QVERIFY(f.settle());
    QCOMPARE(f.queryOf("/api/attendance"), QStringLiteral("page=1&itemsPerPage=6&student_id=12"));
}

// One list fails on the retry: its message shows and the body switches to the error view. The new
// two-note answer is not taken, yet every list is still requested, and the next retry returns to
// content.
void PortalRulesTest::oneFailingListFailsTheLoadAndKeepsTheOldLists()
{
    PortalFixture f({QStringLiteral("ROLE_ELEVE")});
    f.s.fixture.server.answer("/api/students", FakeReply::ok(Json::array({pupilJson(5, "Sow", 2)})));
    f.serveLists();
    f.start();
    QVERIFY(f.settle());
    QCOMPARE(f.state.body(), QStringLiteral("content"));
    QCOMPARE(f.state.notes().size(), 1);

    f.s.fixture.server.clearRequests();
    // Fails only the next timetable request; the later retry gets the standing answer again.
    f.s.fixture.server.failNext("/api/timetable", 500,
                                Json{{"error", {{"code", "boom"}, {"message", "Service indisponible"}}}});
    f.s.fixture.server.answerNext("/api/notes", FakeReply::ok(Json::array({Json{{"id", 1}}, Json{{"id", 2}}})));
    f.state.retry();
    QVERIFY(f.settle());
    QCOMPARE(f.state.error(), QStringLiteral("Service indisponible"));
    QCOMPARE(f.state.body(), QStringLiteral("error"));
    QCOMPARE(f.state.notes().size(), 1); // the new grades were not taken
    // Every list was still requested and awaited.
    QCOMPARE(f.s.fixture.server.countTo("/api/payments"), 1);

    f.state.retry();
    QVERIFY(f.settle());
    QCOMPARE(f.state.error(), QString());
    QCOMPARE(f.state.body(), QStringLiteral("content"));
}

// When the pupils request is refused, its message becomes the error and none of the five lists is
// requested.
void PortalRulesTest::pupilsFailureRequestsNoList()
{
    PortalFixture f({QStringLiteral("ROLE_PARENT")});
    f.s.fixture.server.answer("/api/students",
                              FakeReply::json(403,
                                              Json{{"error", {{"code", "forbidden"}, {"message", "Accès refusé"}}}}));
    f.serveLists();
    f.start();
    QVERIFY(f.settle());
    QCOMPARE(f.state.error(), QStringLiteral("Accès refusé"));
    for (const char *path : {"/api/notes", "/api/attendance", "/api/timetable", "/api/course-content", "/api/payments"})
        QCOMPARE(f.s.fixture.server.countTo(QString::fromLatin1(path)), 0);
}

void PortalRulesTest::newestLoadWins_data()
{
    QTest::addColumn<bool>("chooseAgain"); // or pull to refresh
    QTest::addColumn<qint64>("shown");
    QTest::newRow("the other child chosen again") << true << qint64(11);
    QTest::newRow("a pull keeps the choice") << false << qint64(12);
}

// The load for child 12 gets a notes reply held back 600 ms. A second load, for child 11 or a
// retry for 12, then finishes first and decides what is shown. When the slow reply lands later,
// viewChanged does not fire and the selection stays the same.
void PortalRulesTest::newestLoadWins()
{
    QFETCH(bool, chooseAgain);
    QFETCH(qint64, shown);
    PortalFixture f({QStringLiteral("ROLE_PARENT")});
    f.s.fixture.server.answer("/api/students",
                              FakeReply::ok(Json::array({pupilJson(11, "Diallo", 3), pupilJson(12, "Sow", 4)})));
    f.serveLists();
    f.start();
    QVERIFY(f.settle());

    // The load for child 12 is slow; the one started after it ends first.
    FakeReply slow = FakeReply::ok(Json::array({Json{{"id", 1}}}));
    slow.delayMs = 600;
    f.s.fixture.server.answerNext("/api/notes", slow);
    f.s.fixture.server.clearRequests();
    f.state.selectStudent(12);
    // Waiting for the first notes request makes the child-12 load take the slow reply, and not the
    // load started after it.
    QVERIFY(QTest::qWaitFor([&] { return f.s.fixture.server.countTo("/api/notes") == 1; }, test::kWaitMs));
    if (chooseAgain)
        f.state.selectStudent(11);
    else
        f.state.retry();
    QVERIFY(QTest::qWaitFor([&] { return f.s.fixture.server.countTo("/api/notes") == 2; }, test::kWaitMs));
    QVERIFY(f.settle()); // the overtaken load still out keeps no spinner up
    QCOMPARE(f.state.selectedStudentId(), QVariant(shown));
    QCOMPARE(f.queryOf("/api/notes"), QStringLiteral("page=1&itemsPerPage=6&student_id=%1").arg(shown));

    // The slow answer lands and changes nothing.
    QSignalSpy view(&f.state, &RolePortalScreenState::viewChanged);
    // 800 ms is longer than the 600 ms delay, so the slow answer has arrived before the spy is
    // read.
    QTest::qWait(800);
    QCOMPARE(view.count(), 0);
    QCOMPARE(f.state.selectedStudentId(), QVariant(shown));
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication and no GUI application object.
QTEST_GUILESS_MAIN(PortalRulesTest)
#include "test_portal_rules.moc"
