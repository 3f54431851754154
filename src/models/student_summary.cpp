/*
 * Builds a pupil summary from an answer object and derives from its name parts and class the
 * display texts the lists use.
 */
#include "models/student_summary.h"

#include "models/record_fields.h"

#include <QtCore/QStringList>

StudentSummary StudentSummary::fromJson(const Json &object)
{
    StudentSummary student;
    student.id = record_fields::wholeNumberOr(object, "id", 0);
    student.matricule = record_fields::textOr(object, "matricule", {});
    student.lastName = record_fields::textOr(object, "last_name", {});
    student.firstName = record_fields::text(object, "first_name");
    // The class is attached only when the member is an object; otherwise it stays absent and
    // assistedLabel shows "Sans classe".
    if (const auto schoolClass = record_fields::object(object, "class"))
        student.schoolClass = SchoolClass::fromJson(*schoolClass);
    return student;
}

QString StudentSummary::fullName() const
{
    QStringList names;
    if (!record_fields::isBlank(lastName))
        names.append(lastName);
    if (firstName && !record_fields::isBlank(*firstName))
        names.append(*firstName);
    // Blank parts are left out before joining, so a last name "Diallo" with a blank first name
    // gives "Diallo" with no trailing space.
    return names.join(QLatin1Char(' '));
}

QString StudentSummary::initials() const
{
    // "Diallo Awa" gives the words Diallo and Awa and so "DA"; a name with no words gives empty
    // text.
    return record_fields::initialsOf(record_fields::words(fullName()));
}

QString StudentSummary::assistedLabel() const
{
    const QString className = schoolClass ? schoolClass->name : QStringLiteral("Sans classe");
    return fullName() + QStringLiteral(" (") + className + QStringLiteral(") · ") + matricule;
}
