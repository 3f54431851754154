#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

// Turns a flat list of grade records into a report: per pupil, per subject, per academic period,
// newest evaluation first. Every member of a record may be missing or of another JSON type; a
// JSON null counts as missing. Each group carries the key it was gathered by, which tells it apart
// from its neighbours from one list of records to the next.
class QUILLMAR_EXPORT NotesGrouping {
public:
    struct StudentNotes {
        QString key; // "id:<id>", or "name:<lower-case name>" without an id
        QString name;
        QList<Json> notes; // in input order
    };
    struct PeriodNotes {
        QString key; // "id:<id>", or "label:<lower-case label>" without an id
        QString label;
        qint64 position = 0;
        QList<Json> notes; // newest first
    };
    struct SubjectNotes {
        QString key; // "id:<id>", or "name:<lower-case name>" without an id
        QString name;
        QList<PeriodNotes> periods; // by position, then label
    };
    // What the row of one evaluation shows.
    struct NoteTexts {
        QString type;
        QString date;
        QString score;
    };

    static constexpr qint64 kUnknownPosition = 9999;

    NotesGrouping() = delete;

    // The value's text form without surrounding blanks; the fallback when missing or empty.
    static QString text(const Json &value, const QString &fallback);
    // Last and first name, the blank or missing ones left out, joined by one space.
    static QString person(const std::optional<Json> &pupil);
    static QString score(const Json &value);
    // "YYYY-MM-DD..." as "DD/MM/YYYY"; any other text unchanged.
    static QString formatDate(const Json &value);

    // Groups by pupil id (or lower-case name when there is none), sorted by lower-case name.
    static QList<StudentNotes> groupNotesByStudent(QList<Json> notes);
    // The notes of one pupil by subject and period.
    static QList<SubjectNotes> groupNotes(QList<Json> notes);

    // "S matière(s) · N note(s)": the pupil's distinct subjects and notes.
    static QString studentSummary(const QList<Json> &notes);
    // "N note(s) · P période(s)".
    static QString subjectSummary(const SubjectNotes &subject);
    // The kind of evaluation ("Évaluation" when missing), its date and its score.
    static NoteTexts noteTexts(const Json &note);
    // "id:<id>" of a record that has an id; empty for one without.
    static QString recordKey(const Json &note);

    // The records as QML hands them (a script array or a list of maps); none for anything else.
    static QList<Json> noteList(const QVariant &notes);
};
