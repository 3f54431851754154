#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

// How a confirmed parent-teacher meeting reads on its card, kept apart from the screen's state so
// that each rule is checked alone.
namespace parent_teacher_meetings {

// One meeting as its card shows it; told apart from the others by what it shows.
struct Card {
    QString title;
    QString schedule; // "10/03/2026 16:30 · 30 min"
    QString student;  // "Élève : Awa Kone"
    QString teacher;  // "Enseignant : M. Traore"
    QString status;   // the server's word; empty when it sent none

    static QList<RowRole<Card>> roles()
    {
        return {{"title", &Card::title},
                {"schedule", &Card::schedule},
                {"student", &Card::student},
                {"teacher", &Card::teacher},
                {"status", &Card::status}};
    }
};

// A date-time text as "10/03/2026 16:30" in local time; "—" when the value is missing or is not
// a date.
QUILLMAR_EXPORT QString dateText(const Json &value);

QUILLMAR_EXPORT Card cardOf(const Json &record);

} // namespace parent_teacher_meetings
