#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The orientation screen's rules and texts: who manages the records, what a card shows, the
// years the form offers and the values it starts from.
namespace orientation {

inline constexpr int kSnackBarMs = 4000;
// The form offers one page of pupils; a school with more finds the others missing from the lookup.
inline constexpr int kFormStudentsPerPage = 200;

// Only administrators create and edit records; everyone else reads what the server returns.
QUILLMAR_EXPORT bool canManage(const QStringList &roles);
QUILLMAR_EXPORT QString screenTitle(bool canManage);

// A member's value as text: a text as it is, another value in its text form, "" when missing or null.
QUILLMAR_EXPORT QString textOf(const Json &object, const char *key);

// "Awa Kone · 2025-2026": the pupil's name ("Élève" without one) and the academic year.
QUILLMAR_EXPORT QString cardTitle(const Json &record);
// "Projet : …"; none when the value is missing or blank, so that the card keeps no empty line.
QUILLMAR_EXPORT std::optional<QString> fieldLine(const QString &label, const Json &record, const char *key);
// The card's lines under its title, project, wishes, recommendation and decision, those present only.
QUILLMAR_EXPORT QStringList cardLines(const Json &record);

// The labels of the reference data's academic years, in the server's order, empty ones dropped.
QUILLMAR_EXPORT QStringList academicYears(const Json &referenceData);

// What the form starts from, for a record being edited or (none) a new one.
struct QUILLMAR_EXPORT FormValues {
    std::optional<qint64> studentId;
    QString year;
    QString project;
    QString choices;
    QString recommendation;
    QString decision;

    bool operator==(const FormValues &other) const = default;
};
QUILLMAR_EXPORT FormValues initialValues(const std::optional<Json> &record, const QStringList &academicYears);

// A record names a pupil and a year; without either there is nothing to send.
QUILLMAR_EXPORT bool canSave(std::optional<qint64> studentId, const QString &year);

// Position of the first pupil of that id, of the first year equal to `year`; -1 when none.
QUILLMAR_EXPORT int studentIndexOf(std::optional<qint64> studentId, const QList<qint64> &studentIds);
QUILLMAR_EXPORT int yearIndexOf(const QString &year, const QStringList &academicYears);

} // namespace orientation
