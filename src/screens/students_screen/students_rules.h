#pragma once

#include "models/school_class.h"
#include "models/student_summary.h"
#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <optional>

// The pupils screen's rules and texts, kept apart from its state so that each is checked alone.
namespace students {

inline constexpr int kSnackBarMs = 4000;
// Cards enter one after the other, but never later than the sixth.
inline constexpr int kEntranceStepMs = 65;
inline constexpr int kEntranceCappedIndex = 5;

inline const QString kInscription = QStringLiteral("inscription");
inline const QString kReinscription = QStringLiteral("reinscription");

// Who may see pupil data at all, and who may register and create pupils. No roles: neither.
QUILLMAR_EXPORT bool canRead(const QStringList &roles);
QUILLMAR_EXPORT bool canWrite(const QStringList &roles);

// "12 élève(s)".
QUILLMAR_EXPORT QString countText(qint64 totalItems);
// "CM2 (31)", as the class filter lists a class.
QUILLMAR_EXPORT QString classFilterLabel(const SchoolClass &schoolClass);
// The pupil's class name, "Sans classe" without a class.
QUILLMAR_EXPORT QString classText(const StudentSummary &student);
// "M-21 · CM2", the card's second line.
QUILLMAR_EXPORT QString cardDetails(const StudentSummary &student);
QUILLMAR_EXPORT int entranceDelayMs(int index);

// The pager shows only when there is more than one page.
QUILLMAR_EXPORT bool showsPager(qint64 totalPages);
QUILLMAR_EXPORT QString pagerText(qint64 page, qint64 totalPages);
QUILLMAR_EXPORT bool canGoPrevious(qint64 page);
QUILLMAR_EXPORT bool canGoNext(qint64 page, qint64 totalPages);

// What stands where the pupils go: "spinner", "table", "cards" or "empty". A reload keeps the
// pupils already shown, so the spinner appears only while nothing is listed.
QUILLMAR_EXPORT QString content(bool loading, bool hasPupils, bool wide);

// [{label, value}] of the two registration types, "inscription" first (the preselected one).
QUILLMAR_EXPORT QVariantList registrationTypeOptions();
QUILLMAR_EXPORT QString registrationTypeLabel(const QString &type);
// The snack bar after a registration, queued in the outbox or taken by the server.
QUILLMAR_EXPORT QString registrationSavedText(const QString &type, bool offline);
QUILLMAR_EXPORT QString registrationDialogTitle(const StudentSummary &student);
// The class the registration dialog starts on: the pupil's own, else the first loaded one.
QUILLMAR_EXPORT std::optional<qint64> initialRegistrationClass(const StudentSummary &student,
                                                               const QList<SchoolClass> &classes);
// The name of the loaded class of that id; none when no loaded class has it.
QUILLMAR_EXPORT std::optional<QString> classLabelFor(qint64 classId, const QList<SchoolClass> &classes);
// Position of the class in `classes`; -1 when absent or none.
QUILLMAR_EXPORT int classIndexOf(std::optional<qint64> classId, const QList<SchoolClass> &classes);

// The new-pupil form's messages; "" when the value is acceptable.
QUILLMAR_EXPORT QString requiredMessage(const QString &text);
QUILLMAR_EXPORT QString classMessage(std::optional<qint64> classId);
// [{label, value}] of the gender choice.
QUILLMAR_EXPORT QVariantList genderOptions();

} // namespace students
