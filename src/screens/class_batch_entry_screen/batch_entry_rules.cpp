/*
 * Turns the reference data into the page's lists, labels and starting choices, converts a typed
 * grade into the JSON number it is sent as, and assembles the single bulk request. `buildBatch` is
 * the path a save takes: it reads the entries with `scoreValue`, checks the grades and the
 * configuration, and names either the endpoint and body or the message that stops the save. Nested
 * ids the server lacks are sent as JSON null.
 */
#include "screens/class_batch_entry_screen/batch_entry_rules.h"

#include "models/record_fields.h"
#include "models/student_summary.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace batchentry {

namespace {

// Keeps only the object elements of the array under `key`. Data that is not an object, a missing
// key or a member that is not an array all give an empty list.
QList<Json> objectItems(const Json &data, const char *key)
{
    QList<Json> items;
    // `find` is only called on an object; otherwise `end()` stands in so that the test below can
    // reject it.
    const auto list = data.is_object() ? data.find(key) : data.end();
    if (!data.is_object() || list == data.end() || !list->is_array())
        return items;
    for (const Json &item : *list) {
        if (item.is_object())
            items.append(item);
    }
    return items;
}

QList<ReferenceOption> options(const Json &data, const char *key)
{
    QList<ReferenceOption> result;
    for (const Json &item : objectItems(data, key))
        result.append({record_fields::wholeNumber(item, "id"), record_fields::textOr(item, "label", QString())});
    return result;
}

// The "id" of the nested object under `member`, as JSON. The result is null, not left out of the
// body, when the object or a whole-number id is missing.
Json idOrNull(const Json &teaching, const char *member)
{
    const std::optional<Json> inner = record_fields::object(teaching, member);
    const std::optional<qint64> id = inner ? record_fields::wholeNumber(*inner, "id") : std::nullopt;
    return id ? Json(*id) : Json();
}

Json idOrNull(const std::optional<qint64> &id)
{
    return id ? Json(*id) : Json();
}

} // namespace

Mode modeFor(const QString &moduleKey)
{
    // Only the exact key "notes" selects grades.
    return moduleKey == QLatin1String("notes") ? Mode::Grades : Mode::RollCall;
}

QString title(Mode mode)
{
    return mode == Mode::Grades ? QStringLiteral("Saisie groupée des notes") : QStringLiteral("Appel de classe");
}

QString saveLabel(Mode mode)
{
    return mode == Mode::Grades ? QStringLiteral("Enregistrer les notes") : QStringLiteral("Enregistrer l’appel");
}

const QList<AttendanceState> &attendanceStates()
{
    // Built once. `setStateIndex` indices and the view's choice both refer to this order, so
    // inserting a state moves the indices of those after it.
    static const QList<AttendanceState> states{{kPresent, QStringLiteral("Présent")},
                                               {kAbsent, QStringLiteral("Absent")},
                                               {QStringLiteral("retard"), QStringLiteral("Retard")},
                                               {QStringLiteral("excuse"), QStringLiteral("Excusé")}};
    return states;
}

ReferenceLists readReference(const Json &data)
{
    return {objectItems(data, "teachings"), options(data, "evaluation_types"), options(data, "academic_periods")};
}

std::optional<qint64> firstId(const QList<ReferenceOption> &options)
{
    // The first option's id even when it has none; later options are not searched.
    return options.isEmpty() ? std::nullopt : options.front().id;
}

QString pairLabel(const Json &teaching)
{
    const auto nameOf = [&teaching](const char *member, const QString &fallback) {
        const std::optional<Json> inner = record_fields::object(teaching, member);
        return inner ? record_fields::textOr(*inner, "name", fallback) : fallback;
    };
    // For a teaching whose group class is named "6e A" and that has no subject, the label is "6e A
    // — Matière".
    return nameOf("group_class", QStringLiteral("Classe")) + QStringLiteral(" — ") +
           nameOf("subject", QStringLiteral("Matière"));
}

std::optional<qint64> classIdOf(const Json &teaching)
{
    const std::optional<Json> group = record_fields::object(teaching, "group_class");
    // Each step of the chain has to be an object; a missing step anywhere gives none.
    const std::optional<Json> schoolClass = group ? record_fields::object(*group, "class") : std::nullopt;
    return schoolClass ? record_fields::wholeNumber(*schoolClass, "id") : std::nullopt;
}

QString dateText(const QDate &date)
{
    // Zero-padded to four digits for the year and two for the month and the day.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString studentName(const StudentSummary &student)
{
    const QString first = student.firstName.value_or(QString());
    // With no first name only the last name is kept. `trimmed` drops the joining space when the
    // last name is empty.
    return (first.isEmpty() ? student.lastName : first + QLatin1Char(' ') + student.lastName).trimmed();
}

Json scoreValue(const QString &text)
{
    // Integers are tried first: "12" is sent as the integer 12, "12.5" and "1e2" as doubles (12.5
    // and 100.0), and "12,5" or "-" as null.
    static const QRegularExpression kInteger(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (kInteger.match(trimmed).hasMatch()) {
        bool ok = false;
        const qlonglong whole = trimmed.toLongLong(&ok);
        // An integer too large for qlonglong fails here, falls through, and still matches the
        // decimal pattern, so it is sent as a double.
        if (ok)
            return Json(static_cast<qint64>(whole));
    }
    if (!kDecimal.match(trimmed).hasMatch())
        return Json();
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // NaN and infinities have no JSON form: they would reach the server as null.
    if (!ok || !std::isfinite(value))
        return Json();
    return Json(value);
}

BatchOutcome buildBatch(const BatchDraft &draft)
{
    const bool grades = draft.mode == Mode::Grades;
    Json rows = Json::array();
    bool invalid = false;
    for (const EntryRow &row : draft.rows) {
        if (grades) {
            // Pupils left blank are not sent at all. Only the grades that were typed are posted.
            if (record_fields::isBlank(row.score))
                continue;
            const Json score = scoreValue(row.score);
            // A single unreadable grade spoils the whole batch. Its row is still appended, but the
            // outcome below is discarded.
            invalid = invalid || score.is_null();
            rows.push_back(Json{{"student_id", row.studentId}, {"score", score}});
        } else {
            rows.push_back(Json{{"student_id", row.studentId}, {"state", json::toStd(row.state)}});
        }
    }
    // An empty batch, whether every grade was blank or the roll call had no pupils, gets the same
    // message as an invalid grade.
    if (rows.empty() || invalid)
        return {QString(), Json(), kInvalidGradeText};
    // Checked after the rows, so a bad grade is reported before a missing configuration.
    if (grades && (!draft.evaluationTypeId || !draft.academicPeriodId))
        return {QString(), Json(), kConfigurationText};

    // The same day is sent as "date" and, for grades, as "evaluation_date".
    const std::string date = json::toStd(dateText(draft.date));
    Json body{{"group_class_id", idOrNull(draft.teaching, "group_class")},
              {"subject_id", idOrNull(draft.teaching, "subject")},
              {"date", date}};
    if (grades) {
        body["evaluation_date"] = date;
        body["evaluation_type_id"] = idOrNull(draft.evaluationTypeId);
        body["academic_period_id"] = idOrNull(draft.academicPeriodId);
        body["grades"] = std::move(rows);
        // Grades go under "grades" to the notes endpoint; a roll call goes under "records" to the
        // attendance endpoint.
        return {QStringLiteral("/api/notes/bulk"), std::move(body), QString()};
    }
    body["records"] = std::move(rows);
    return {QStringLiteral("/api/attendance/bulk"), std::move(body), QString()};
}

} // namespace batchentry
