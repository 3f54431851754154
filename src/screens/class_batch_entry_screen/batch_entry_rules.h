#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct StudentSummary;

// What the batch entry page decides without a view: its texts, how it reads the reference data,
// how a typed grade becomes a number, and the one bulk record it posts.
namespace batchentry {

// "notes" enters the grades of one evaluation; every other module key takes a roll call.
enum class Mode { Grades, RollCall };

QUILLMAR_EXPORT Mode modeFor(const QString &moduleKey);

QUILLMAR_EXPORT QString title(Mode mode);
QUILLMAR_EXPORT QString saveLabel(Mode mode);

inline const QString kInvalidGradeText =
    QStringLiteral("Veuillez renseigner une note valide pour chaque élève à enregistrer.");
inline const QString kConfigurationText =
    QStringLiteral("Configurez et selectionnez un type d evaluation et une periode academique.");
inline constexpr int kSnackBarMs = 4000;
inline constexpr int kStudentsPerPage = 100;

// Roll-call states in the order the choice offers them: the value sent and the label shown.
struct AttendanceState {
    QString value;
    QString label;
};
QUILLMAR_EXPORT const QList<AttendanceState> &attendanceStates();
inline const QString kPresent = QStringLiteral("present");
inline const QString kAbsent = QStringLiteral("absent");

// One item of a reference list (evaluation types, academic periods) as a choice offers it.
struct ReferenceOption {
    std::optional<qint64> id;
    QString label;
};

// The lists the page reads from the reference data; a missing list is empty and items that are
// not objects are skipped.
struct ReferenceLists {
    QList<Json> teachings;
    QList<ReferenceOption> evaluationTypes;
    QList<ReferenceOption> academicPeriods;
};
QUILLMAR_EXPORT ReferenceLists readReference(const Json &data);

// The id the page starts on: the first option's, none when there is no option or it has no id.
QUILLMAR_EXPORT std::optional<qint64> firstId(const QList<ReferenceOption> &options);

// "<group class> — <subject>", with "Classe" and "Matière" standing for a missing name.
QUILLMAR_EXPORT QString pairLabel(const Json &teaching);
// The class whose pupils a teaching lists ("group_class" → "class" → "id"); none when missing.
QUILLMAR_EXPORT std::optional<qint64> classIdOf(const Json &teaching);

// YYYY-MM-DD of a local day.
QUILLMAR_EXPORT QString dateText(const QDate &date);
// First name (when there is one) and last name, without surrounding blanks.
QUILLMAR_EXPORT QString studentName(const StudentSummary &student);

// A typed grade as the number sent: an integer for plain digits, a decimal otherwise; null for
// anything that is not a finite number in decimal notation (a comma is not a decimal point).
QUILLMAR_EXPORT Json scoreValue(const QString &text);

// One pupil's entry as typed.
struct EntryRow {
    qint64 studentId = 0;
    QString score; // grades
    QString state; // roll call
};

struct BatchDraft {
    Mode mode = Mode::Grades;
    Json teaching;
    QDate date;
    std::optional<qint64> evaluationTypeId;
    std::optional<qint64> academicPeriodId;
    QList<EntryRow> rows; // in the order of the pupils
};

// Either the request to post or the message that stops the save.
struct BatchOutcome {
    QString path;
    Json body;
    QString message;

    bool ready() const { return message.isEmpty(); }
};
QUILLMAR_EXPORT BatchOutcome buildBatch(const BatchDraft &draft);

} // namespace batchentry
