/*
 * Builds the role portal's content from the user's roles. kindFor picks teacher, student or
 * parent, and the other rules branch on that Kind. loadStudentId and moduleRequests choose which
 * student's data and which module lists to fetch, with which filters; forClass keeps only the
 * entries of a given class. header, counters, quickLinks and sections turn the lists into what the
 * screen shows, and routeFor maps a module key to the screen that opens it. Missing fields fall
 * back to fixed French texts rather than showing blanks or "null", and no function keeps state
 * between calls.
 */
#include "screens/role_portal/portal_rules.h"

#include "models/amount_text.h"
#include "models/dashboard_data.h"
#include "models/record_fields.h"

#include <algorithm>
#include <cmath>

namespace portal {
namespace {

// The same two filter names serve the fetch filters in moduleRequests and the route filters in
// routeFor.
const QString kStudentFilter = QStringLiteral("student_id");
const QString kClassFilter = QStringLiteral("class_id");

// The member's text form; none when it is missing or null (a null must not show as "null").
std::optional<QString> member(const Json &entry, const char *key)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto found = entry.find(key);
    if (found == entry.end() || found->is_null())
        return std::nullopt;
    return record_fields::textForm(*found);
}

// The default fallback is empty, so a missing "period" leaves pupilNoteRow's detail ending in " ·
// ".
QString field(const Json &entry, const char *key, const QString &fallback = QString())
{
    return member(entry, key).value_or(fallback);
}

// Unlike member, this keeps the raw JSON, null when absent, for label, person and money to read
// nested objects and amounts.
Json memberValue(const Json &entry, const char *key)
{
    if (!entry.is_object())
        return Json();
    const auto found = entry.find(key);
    return found == entry.end() ? Json() : *found;
}

// Whole finite values print without a decimal part: 12.0 gives "12", while 2.5 stays "2.5". The
// 1e15 bound keeps the cast inside qint64's range; NaN and infinity go to QString::number.
QString numberText(double value)
{
    if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value);
}

// The dashboard's metric wins when there is one. Without a dashboard or that metric, the list
// count is used: 4 notes and no "evaluations" metric give "4".
QString counterValue(const std::optional<DashboardData> &dashboard, const char *metric, qsizetype fallback)
{
    const std::optional<double> value = dashboard ? dashboard->metric(QString::fromLatin1(metric)) : std::nullopt;
    return value ? numberText(*value) : QString::number(fallback);
}

const QString kSeparator = QStringLiteral(" · ");

// At most kSectionRows entries become rows, and the rest are dropped.
QList<Row> rowsOf(const QList<Json> &entries, Row (*rowFor)(const Json &))
{
    QList<Row> rows;
    for (qsizetype i = 0; i < entries.size() && i < kSectionRows; ++i)
        rows.append(rowFor(entries.at(i)));
    return rows;
}

// `empty` reflects the whole list, not just the capped rows. A null rowFor leaves rows empty and
// lets the caller fill the section another way.
Section section(QString title, QString icon, QString emptyText, QString moduleKey, int delayMs,
                const QList<Json> &entries, Row (*rowFor)(const Json &))
{
    Section s;
    s.title = std::move(title);
    s.icon = std::move(icon);
    s.emptyText = std::move(emptyText);
    s.moduleKey = std::move(moduleKey);
    s.delayMs = delayMs;
    s.empty = entries.isEmpty();
    if (rowFor)
        s.rows = rowsOf(entries, rowFor);
    return s;
}

// The score, or "—" when missing or null, is the third part, and the fourth is left empty.
Row pupilNoteRow(const Json &e)
{
    return {label(memberValue(e, "subject"), QStringLiteral("Évaluation")),
            field(e, "evaluation_date") + kSeparator + field(e, "period"), field(e, "score", QStringLiteral("—")),
            std::nullopt};
}

// The state is read once so that the label and the colour come from the same text; an empty state
// shows "Présence" in the colour used for absences.
Row attendanceRow(const Json &e)
{
    const QString state = field(e, "state");
    return {stateLabel(state),
            field(e, "date") + kSeparator + field(e, "observation", QStringLiteral("Sans observation")), std::nullopt,
            stateColor(state)};
}

Row familyCourseRow(const Json &e)
{
    return {field(e, "title", QStringLiteral("Cours")),
            label(memberValue(e, "subject")) + kSeparator + field(e, "homework", QStringLiteral("Aucun devoir")),
            std::nullopt, std::nullopt};
}

// Both receipt text and amount fall back: a missing amount still goes through money, and a missing
// receipt number shows "—".
Row paymentRow(const Json &e)
{
    return {money(memberValue(e, "amount")),
            field(e, "date") + QStringLiteral(" · Reçu ") + field(e, "receipt_number", QStringLiteral("—")),
            std::nullopt, std::nullopt};
}

// Day, start–end and class are joined even when empty, so a session without times reads like
// "Lundi · – · …".
Row sessionRow(const Json &e)
{
    return {label(memberValue(e, "subject"), QStringLiteral("Cours")),
            field(e, "day") + kSeparator + field(e, "starts_at") + QStringLiteral("–") + field(e, "ends_at") +
                kSeparator + label(memberValue(e, "group_class")),
            std::nullopt, std::nullopt};
}

Row evaluationRow(const Json &e)
{
    return {person(memberValue(e, "student")),
            label(memberValue(e, "subject")) + kSeparator + field(e, "evaluation_date"),
            field(e, "score", QStringLiteral("—")), std::nullopt};
}

Row logbookRow(const Json &e)
{
    return {field(e, "title", QStringLiteral("Cours")),
            label(memberValue(e, "group_class")) + kSeparator + label(memberValue(e, "subject")), std::nullopt,
            std::nullopt};
}

// Each section's delayMs is 65 more than the one before: 195, 260, 325. familySections keeps the
// same steps and adds 390 for payments.
QList<Section> teacherSections(const Lists &lists)
{
    return {
        section(QStringLiteral("Mes prochaines séances"), QStringLiteral("calendar_month"),
                QStringLiteral("Aucune séance programmée."), QStringLiteral("timetable"), 195, lists.timetable,
                sessionRow),
        section(QStringLiteral("Évaluations récentes"), QStringLiteral("edit_note"),
                QStringLiteral("Aucune note saisie."), QStringLiteral("notes"), 260, lists.notes, evaluationRow),
        section(QStringLiteral("Cahier de textes"), QStringLiteral("menu_book"),
                QStringLiteral("Aucun contenu publié."), QStringLiteral("course_content"), 325, lists.courseContent,
                logbookRow),
    };
}

// A parent's notes section gets no rows here; it is built with a null rowFor and marked
// notesByStudent with its caption. A student's notes get rows through pupilNoteRow. Both use the
// same empty text and delay.
QList<Section> familySections(Kind kind, const Lists &lists)
{
    QList<Section> result;
    if (kind == Kind::Parent) {
        Section notes =
            section(QStringLiteral("Notes par élève et matière"), QStringLiteral("edit_note"),
                    QStringLiteral("Aucune note publiée."), QStringLiteral("notes"), 195, lists.notes, nullptr);
        notes.caption = QStringLiteral("Élève → matière → période académique");
        notes.notesByStudent = true;
        result.append(notes);
    } else {
        result.append(section(QStringLiteral("Dernières notes"), QStringLiteral("edit_note"),
                              QStringLiteral("Aucune note publiée."), QStringLiteral("notes"), 195, lists.notes,
                              pupilNoteRow));
    }
    result.append(section(QStringLiteral("Présences récentes"), QStringLiteral("checklist"),
                          QStringLiteral("Aucune présence enregistrée."), QStringLiteral("attendance"), 260,
                          lists.attendance, attendanceRow));
    result.append(section(QStringLiteral("Cours et devoirs"), QStringLiteral("menu_book"),
                          QStringLiteral("Aucun devoir communiqué."), QStringLiteral("course_content"), 325,
                          lists.courseContent, familyCourseRow));
    result.append(section(QStringLiteral("Paiements récents"), QStringLiteral("payments"),
                          QStringLiteral("Aucun paiement enregistré."), QStringLiteral("payments"), 390, lists.payments,
                          paymentRow));
    return result;
}

// A route to a screen of its own that takes no properties.
ScreenRoute plain(const char *typeName)
{
    return ScreenRoute{QString::fromLatin1(typeName), {}};
}

} // namespace

// The teacher role is checked first, so a user with both teacher and student roles is a teacher.
// Without either role, including an empty list, the user is a parent.
Kind kindFor(const QStringList &roles)
{
    if (roles.contains(QLatin1String("ROLE_ENSEIGNANT")))
        return Kind::Teacher;
    if (roles.contains(QLatin1String("ROLE_ELEVE")))
        return Kind::Student;
    return Kind::Parent;
}

// Parent breaks out of the switch to reach the final return, so every path returns.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Teacher:
        return QStringLiteral("teacher");
    case Kind::Student:
        return QStringLiteral("student");
    case Kind::Parent:
        break;
    }
    return QStringLiteral("parent");
}

std::optional<StudentSummary> studentWithId(const QList<StudentSummary> &students, std::optional<qint64> studentId)
{
    if (!studentId)
        return std::nullopt;
    const auto found =
        std::find_if(students.cbegin(), students.cend(), [&](const StudentSummary &s) { return s.id == *studentId; });
    if (found == students.cend())
        return std::nullopt;
    return *found;
}

// An id that is absent or not in the list falls back to the first student: id 7 with students [3,
// 5] shows student 3. Only an empty list gives none.
std::optional<StudentSummary> shownStudent(const QList<StudentSummary> &students, std::optional<qint64> studentId)
{
    if (students.isEmpty())
        return std::nullopt;
    if (auto found = studentWithId(students, studentId))
        return found;
    return students.first();
}

// A teacher never loads a student. Otherwise the order is the requested id, then the current one,
// then the first student, then none.
std::optional<qint64> loadStudentId(Kind kind, std::optional<qint64> requested, std::optional<qint64> current,
                                    const QList<StudentSummary> &students)
{
    if (kind == Kind::Teacher)
        return std::nullopt;
    if (requested)
        return requested;
    if (current)
        return current;
    if (!students.isEmpty())
        return students.first().id;
    return std::nullopt;
}

// The student filter is added only when there is an id. The class filter is added only for a
// non-teacher whose selected student has a class. course_content is never filtered, and payments
// are requested only for students and parents.
QList<ModuleRequest> moduleRequests(Kind kind, std::optional<qint64> studentId,
                                    const std::optional<StudentSummary> &selected)
{
    Filters pupil;
    if (studentId)
        pupil.append({kStudentFilter, QString::number(*studentId)});
    Filters schoolClass;
    if (kind != Kind::Teacher && selected && selected->schoolClass)
        schoolClass.append({kClassFilter, QString::number(selected->schoolClass->id)});
    QList<ModuleRequest> requests{
        {QStringLiteral("notes"), pupil, 6},
        {QStringLiteral("attendance"), pupil, 6},
        {QStringLiteral("timetable"), schoolClass, 12},
        {QStringLiteral("course_content"), {}, 6},
    };
    if (kind != Kind::Teacher)
        requests.append({QStringLiteral("payments"), pupil, 6});
    return requests;
}

// A teacher's entries, or any entries when no class is given, come back unchanged. Otherwise an
// entry is kept only when group_class.class.id equals classId; an entry lacking any of these
// levels is dropped.
QList<Json> forClass(const QList<Json> &entries, std::optional<qint64> classId, Kind kind)
{
    if (!classId || kind == Kind::Teacher)
        return entries;
    QList<Json> kept;
    for (const Json &entry : entries) {
        const std::optional<Json> group = record_fields::object(entry, "group_class");
        const std::optional<Json> schoolClass = group ? record_fields::object(*group, "class") : std::nullopt;
        const std::optional<qint64> id = schoolClass ? record_fields::wholeNumber(*schoolClass, "id") : std::nullopt;
        if (id && *id == *classId)
            kept.append(entry);
    }
    return kept;
}

// The four keys tested first open their own screens with no filters. Every other key opens
// ModuleListScreen, not embedded, with at most one filter; keys in neither list below, such as
// "messages", get none.
ScreenRoute routeFor(const QString &key, Kind kind, const std::optional<StudentSummary> &shown,
                     std::optional<qint64> studentId)
{
    if (key == QLatin1String("activity_authorizations"))
        return plain("ActivityAuthorizationsScreen");
    if (key == QLatin1String("orientation"))
        return plain("OrientationScreen");
    if (key == QLatin1String("infirmary"))
        return plain("InfirmaryScreen");
    if (key == QLatin1String("parent_teacher_meetings"))
        return plain("ParentTeacherMeetingsScreen");

    static const QStringList classKeys{QStringLiteral("timetable"), QStringLiteral("course_content"),
                                       QStringLiteral("resources")};
    static const QStringList pupilKeys{QStringLiteral("notes"), QStringLiteral("report_cards"),
                                       QStringLiteral("attendance"), QStringLiteral("sanctions"),
                                       QStringLiteral("payments")};
    QVariantMap filters;
    // This is an else-if, and the two lists share no key. So a class key refused here, for a
    // teacher or a student without a class, falls through with no filter at all.
    if (classKeys.contains(key) && kind != Kind::Teacher && shown && shown->schoolClass)
        filters.insert(kClassFilter, QString::number(shown->schoolClass->id));
    else if (pupilKeys.contains(key) && studentId)
        filters.insert(kStudentFilter, QString::number(*studentId));
    return ScreenRoute{QStringLiteral("ModuleListScreen"), QVariantMap{{QStringLiteral("moduleKey"), key},
                                                                       {QStringLiteral("embedded"), false},
                                                                       {QStringLiteral("filters"), filters}}};
}

// A student with no student shown gets a general subtitle. Otherwise the subtitle is the student's
// name and class, or "Classe non renseignée" when the student has no class.
Header header(Kind kind, const std::optional<StudentSummary> &shown)
{
    switch (kind) {
    case Kind::Teacher:
        return {QStringLiteral("Mon espace enseignant"),
                QStringLiteral("Classes, séances, appels et évaluations au même endroit."),
                QStringLiteral("co_present")};
    case Kind::Student: {
        if (!shown)
            return {QStringLiteral("Ma scolarité"), QStringLiteral("Retrouvez vos résultats et votre vie scolaire."),
                    QStringLiteral("school")};
        const QString className =
            shown->schoolClass ? shown->schoolClass->name : QStringLiteral("Classe non renseignée");
        return {QStringLiteral("Ma scolarité"), shown->fullName() + kSeparator + className, QStringLiteral("school")};
    }
    case Kind::Parent:
        break;
    }
    return {QStringLiteral("Suivi de mes enfants"),
            QStringLiteral("Les informations essentielles pour accompagner leur scolarité."),
            QStringLiteral("family_restroom")};
}

// A teacher's "Classes" counter falls back to 0, since no list here counts classes. The other two
// teacher counters fall back to their list sizes. Family counters use list sizes only and ignore
// the dashboard.
QList<Counter> counters(Kind kind, const std::optional<DashboardData> &dashboard, const Lists &lists)
{
    if (kind == Kind::Teacher) {
        return {
            {QStringLiteral("Classes"), counterValue(dashboard, "classes", 0), QStringLiteral("groups")},
            {QStringLiteral("Séances"), counterValue(dashboard, "timetable_sessions", lists.timetable.size()),
             QStringLiteral("calendar_month")},
            {QStringLiteral("Évaluations"), counterValue(dashboard, "evaluations", lists.notes.size()),
             QStringLiteral("edit_note")},
        };
    }
    // Exactly "present": any other spelling counts as an absence or a late arrival.
    const auto notPresent = std::count_if(lists.attendance.cbegin(), lists.attendance.cend(), [](const Json &e) {
        const Json state = memberValue(e, "state");
        // A missing, null or non-string state also counts: states "present", "absent" and null
        // give 2.
        return !(state.is_string() && state.get<std::string>() == "present");
    });
    return {
        {QStringLiteral("Notes récentes"), QString::number(lists.notes.size()), QStringLiteral("edit_note")},
        {QStringLiteral("Absences/retards"), QString::number(notPresent), QStringLiteral("person_off")},
        {QStringLiteral("Paiements"), QString::number(lists.payments.size()), QStringLiteral("payments")},
    };
}

// This is a linear search over a short fixed table. A key that is not in it, e.g. "payments", gets
// "apps".
QString linkIcon(const QString &key)
{
    static const QList<QPair<QString, QString>> icons{
        {QStringLiteral("attendance"), QStringLiteral("checklist")},
        {QStringLiteral("notes"), QStringLiteral("edit_note")},
        {QStringLiteral("timetable"), QStringLiteral("calendar_month")},
        {QStringLiteral("messages"), QStringLiteral("forum")},
        {QStringLiteral("report_cards"), QStringLiteral("description")},
        {QStringLiteral("orientation"), QStringLiteral("explore")},
        {QStringLiteral("parent_teacher_meetings"), QStringLiteral("event_available")},
        {QStringLiteral("infirmary"), QStringLiteral("medical_services")},
        {QStringLiteral("activity_authorizations"), QStringLiteral("verified_user")},
    };
    for (const auto &[moduleKey, icon] : icons) {
        if (moduleKey == key)
            return icon;
    }
    return QStringLiteral("apps");
}

// Each kind has its own fixed list of text and module key, and its icon comes from linkIcon. The
// order here is the order of the result.
QList<QuickLink> quickLinks(Kind kind)
{
    QList<QPair<QString, QString>> links;
    switch (kind) {
    case Kind::Teacher:
        links = {{QStringLiteral("Faire l’appel"), QStringLiteral("attendance")},
                 {QStringLiteral("Saisir une note"), QStringLiteral("notes")},
                 {QStringLiteral("Emploi du temps"), QStringLiteral("timetable")},
                 {QStringLiteral("Messages"), QStringLiteral("messages")}};
        break;
    case Kind::Parent:
        links = {{QStringLiteral("Notes"), QStringLiteral("notes")},
                 {QStringLiteral("Bulletins"), QStringLiteral("report_cards")},
                 {QStringLiteral("Orientation"), QStringLiteral("orientation")},
                 {QStringLiteral("Rendez-vous"), QStringLiteral("parent_teacher_meetings")},
                 {QStringLiteral("Infirmerie"), QStringLiteral("infirmary")},
                 {QStringLiteral("Autorisations"), QStringLiteral("activity_authorizations")},
                 {QStringLiteral("Messages"), QStringLiteral("messages")}};
        break;
    case Kind::Student:
        links = {{QStringLiteral("Notes"), QStringLiteral("notes")},
                 {QStringLiteral("Bulletins"), QStringLiteral("report_cards")},
                 {QStringLiteral("Emploi du temps"), QStringLiteral("timetable")},
                 {QStringLiteral("Messages"), QStringLiteral("messages")}};
        break;
    }
    QList<QuickLink> result;
    for (const auto &[text, key] : links)
        result.append({text, key, linkIcon(key)});
    return result;
}

QList<Section> sections(Kind kind, const Lists &lists)
{
    return kind == Kind::Teacher ? teacherSections(lists) : familySections(kind, lists);
}

// The threshold is inclusive: a width of 430 gives 1.45, and 429 gives 0.96.
double overviewTileAspect(double gridWidth)
{
    return gridWidth >= 430 ? 1.45 : 0.96;
}

// A non-object value, or a name that is missing or blank, gives the fallback.
QString label(const Json &value, const QString &fallback)
{
    const std::optional<QString> name = value.is_object() ? record_fields::text(value, "name") : std::nullopt;
    return name && !record_fields::isBlank(*name) ? *name : fallback;
}

// Non-blank first and last names are joined with a space, so a blank first name leaves the last
// name alone. With neither name, the matricule's text is used, and with none of these the result
// is "Élève".
QString person(const Json &value)
{
    const QString pupil = QStringLiteral("Élève");
    if (!value.is_object())
        return pupil;
    QStringList parts;
    for (const char *key : {"first_name", "last_name"}) {
        const std::optional<QString> part = record_fields::text(value, key);
        if (part && !record_fields::isBlank(*part))
            parts.append(*part);
    }
    if (!parts.isEmpty())
        return parts.join(QLatin1Char(' '));
    return member(value, "matricule").value_or(pupil);
}

QString money(const Json &value)
{
    return amountText(value) + QStringLiteral(" FCFA");
}

// The comparison ignores case, so "ABSENT" shows "Absent". Any other state is shown as given, and
// an empty one as "Présence".
QString stateLabel(const QString &state)
{
    const QString lower = state.toLower();
    if (lower == QLatin1String("present"))
        return QStringLiteral("Présent");
    if (lower == QLatin1String("absent"))
        return QStringLiteral("Absent");
    if (lower == QLatin1String("retard"))
        return QStringLiteral("Retard");
    if (lower == QLatin1String("excuse"))
        return QStringLiteral("Absence excusée");
    return state.isEmpty() ? QStringLiteral("Présence") : state;
}

// This also ignores case. "present" has one colour, "retard" and "excuse" share a second, and
// every other state, "absent" and empty included, gets the third.
QColor stateColor(const QString &state)
{
    const QString lower = state.toLower();
    if (lower == QLatin1String("present"))
        return QColor(0x0E, 0x8A, 0x61);
    if (lower == QLatin1String("retard") || lower == QLatin1String("excuse"))
        return QColor(0xE0, 0x9F, 0x00);
    return QColor(0xC1, 0x3B, 0x32);
}

} // namespace portal
