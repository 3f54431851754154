#pragma once

#include "models/school_class.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QString>

// One pupil as the lists show it.
struct QUILLMAR_EXPORT StudentSummary {
    qint64 id = 0;
    QString matricule;
    QString lastName;
    std::optional<QString> firstName;
    std::optional<SchoolClass> schoolClass;

    static StudentSummary fromJson(const Json &object);

    // The non-blank ones of last and first name, in that order.
    QString fullName() const;
    // Up to two upper-cased letters of the full name; empty when it has no word.
    QString initials() const;
    // "Name (Class) · matricule", the line a lookup field offers.
    QString assistedLabel() const;

    bool operator==(const StudentSummary &other) const = default;
};
