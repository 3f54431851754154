/*
 * Pure rules behind the orientation screen: the role check and title, cards built from a record's
 * JSON, the year labels taken from reference data, and the form's starting values and save check.
 * Every JSON read goes through textOf, so a missing, null or non-object input gives empty text
 * instead of failing. The form state and the screen state call these functions rather than reading
 * records themselves.
 */
#include "screens/orientation_screen/orientation_rules.h"

#include "models/record_fields.h"

namespace orientation {

bool canManage(const QStringList &roles)
{
    return roles.contains(QStringLiteral("ROLE_ADMIN"));
}

QString screenTitle(bool canManage)
{
    return canManage ? QStringLiteral("Orientation scolaire") : QStringLiteral("Mon orientation");
}

QString textOf(const Json &object, const char *key)
{
    // A non-object (array, number, null) has no members to read, so it counts as missing.
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return {};
    return record_fields::textForm(*found);
}

QString cardTitle(const Json &record)
{
    const std::optional<Json> student = record_fields::object(record, "student");
    // A student object without a name, or with a null one, gives "Élève"; an empty-string name
    // stays empty. Without academic_year the title ends in " · ".
    const bool named = student && student->contains("name") && !student->at("name").is_null();
    const QString name = named ? textOf(*student, "name") : QStringLiteral("Élève");
    return name + QStringLiteral(" · ") + textOf(record, "academic_year");
}

std::optional<QString> fieldLine(const QString &label, const Json &record, const char *key)
{
    const QString value = textOf(record, key);
    if (record_fields::isBlank(value))
        return std::nullopt;
    return label + QStringLiteral(" : ") + value;
}

QStringList cardLines(const Json &record)
{
    // This order is the order of the card's lines; a record with only a decision yields the single
    // line "Décision : …".
    static const QList<std::pair<QString, const char *>> kFields{
        {QStringLiteral("Projet"), "student_project"},
        {QStringLiteral("Vœux"), "choices"},
        {QStringLiteral("Recommandation"), "recommendation"},
        {QStringLiteral("Décision"), "decision"},
    };
    QStringList lines;
    for (const auto &[label, key] : kFields) {
        if (std::optional<QString> line = fieldLine(label, record, key))
            lines.append(*line);
    }
    return lines;
}

QStringList academicYears(const Json &referenceData)
{
    QStringList years;
    if (!referenceData.is_object())
        return years;
    const auto list = referenceData.find("academic_years");
    if (list == referenceData.end() || !list->is_array())
        return years;
    for (const Json &item : *list) {
        if (!item.is_object())
            continue;
        const QString label = textOf(item, "label");
        // Labels are read through textOf, so a numeric label becomes its text and a null one is
        // dropped like an empty one.
        if (!label.isEmpty())
            years.append(label);
    }
    return years;
}

FormValues initialValues(const std::optional<Json> &record, const QStringList &academicYears)
{
    FormValues values;
    const QString firstYear = academicYears.isEmpty() ? QString() : academicYears.front();
    // No record, or one that is not an object, is a new record: every text empty, no pupil, and
    // the first offered year, e.g. "2024-2025" from ["2024-2025", "2025-2026"]; with no years the
    // year is empty too.
    if (!record || !record->is_object()) {
        values.year = firstYear;
        return values;
    }
    if (const std::optional<Json> student = record_fields::object(*record, "student"))
        values.studentId = record_fields::wholeNumber(*student, "id");
    // A null academic_year falls back to the first year like a missing one; a present year is kept
    // even when the list does not offer it.
    const bool hasYear = record->contains("academic_year") && !record->at("academic_year").is_null();
    values.year = hasYear ? textOf(*record, "academic_year") : firstYear;
    values.project = textOf(*record, "student_project");
    values.choices = textOf(*record, "choices");
    values.recommendation = textOf(*record, "recommendation");
    values.decision = textOf(*record, "decision");
    return values;
}

bool canSave(std::optional<qint64> studentId, const QString &year)
{
    return studentId.has_value() && !record_fields::isBlank(year);
}

int studentIndexOf(std::optional<qint64> studentId, const QList<qint64> &studentIds)
{
    // Without an id there is no position; the cast narrows the qsizetype that indexOf returns.
    return studentId ? static_cast<int>(studentIds.indexOf(*studentId)) : -1;
}

int yearIndexOf(const QString &year, const QStringList &academicYears)
{
    return static_cast<int>(academicYears.indexOf(year));
}

} // namespace orientation
