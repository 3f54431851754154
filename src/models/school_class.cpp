/*
 * Builds a class record from an answer object; a missing or mistyped member falls back to zero or
 * empty text.
 */
#include "models/school_class.h"

#include "models/record_fields.h"

SchoolClass SchoolClass::fromJson(const Json &object)
{
    SchoolClass schoolClass;
    schoolClass.id = record_fields::wholeNumberOr(object, "id", 0);
    schoolClass.name = record_fields::textOr(object, "name", {});
    schoolClass.studentCount = record_fields::wholeNumberOr(object, "student_count", 0);
    return schoolClass;
}
