#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The grades views' rows for a list of grade records, grouped as NotesGrouping does. A new list
// updates the rows in place: a pupil, subject or period found again by its key keeps its row and
// its nested list, so its card stays on screen and only the texts that differ change.
class QUILLMAR_EXPORT NotesReport : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // The grade records as QML holds them: a script array of maps, or a list of maps from C++.
    Q_PROPERTY(QVariant notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(Grouping grouping READ grouping WRITE setGrouping NOTIFY groupingChanged)
    // StudentRow per pupil by name; filled when grouped by pupil.
    Q_PROPERTY(RowListModel *students READ studentModel CONSTANT)
    // SubjectRow of every record as one pupil's; filled when grouped by subject.
    Q_PROPERTY(RowListModel *subjects READ subjectModel CONSTANT)
    QML_ELEMENT

public:
    enum class Grouping {
        ByStudent,
        BySubject,
    };
    Q_ENUM(Grouping)

    struct NoteRow {
        QString type;
        QString date;
        QString score;

        // Told apart by what it shows: two equal notes of a period are interchangeable.
        static QList<RowRole<NoteRow>> roles()
        {
            return {{"type", &NoteRow::type}, {"date", &NoteRow::date}, {"score", &NoteRow::score}};
        }
    };
    struct PeriodRow {
        QString id;
        QString label;
        int count = 0;
        std::shared_ptr<TypedRowModel<NoteRow>> notes;

        RowListModel *noteModel() const { return notes.get(); }
        QString key() const { return id; }
        static QList<RowRole<PeriodRow>> roles()
        {
            return {{"label", &PeriodRow::label}, {"count", &PeriodRow::count}, {"notes", &PeriodRow::noteModel}};
        }
    };
    struct SubjectRow {
        QString id;
        QString name;
        QString summary;
        std::shared_ptr<TypedRowModel<PeriodRow>> periods;

        RowListModel *periodModel() const { return periods.get(); }
        QString key() const { return id; }
        static QList<RowRole<SubjectRow>> roles()
        {
            return {{"name", &SubjectRow::name},
                    {"summary", &SubjectRow::summary},
                    {"periods", &SubjectRow::periodModel}};
        }
    };
    struct StudentRow {
        QString id;
        QString name;
        QString summary;
        std::shared_ptr<TypedRowModel<SubjectRow>> subjects;

        RowListModel *subjectModel() const { return subjects.get(); }
        QString key() const { return id; }
        static QList<RowRole<StudentRow>> roles()
        {
            return {{"name", &StudentRow::name},
                    {"summary", &StudentRow::summary},
                    {"subjects", &StudentRow::subjectModel}};
        }
    };

    explicit NotesReport(QObject *parent = nullptr) : QObject(parent) {}

    QVariant notes() const { return m_notes; }
    void setNotes(const QVariant &notes);
    Grouping grouping() const { return m_grouping; }
    void setGrouping(Grouping grouping);

    RowListModel *studentModel() { return &m_students; }
    RowListModel *subjectModel() { return &m_subjects; }
    const TypedRowModel<StudentRow> &students() const { return m_students; }
    const TypedRowModel<SubjectRow> &subjects() const { return m_subjects; }

    // A view sets its grouping and its records in any order: the rows are made once, at the end.
    void classBegin() override { m_building = true; }
    void componentComplete() override;

signals:
    void notesChanged();
    void groupingChanged();

private:
    void refresh();

    QVariant m_notes;
    Grouping m_grouping = Grouping::ByStudent;
    bool m_building = false;
    TypedRowModel<StudentRow> m_students{this};
    TypedRowModel<SubjectRow> m_subjects{this};
};
