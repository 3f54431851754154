#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The grades views' rows for a list of grade records, grouped as NotesGrouping does, as one flat
// list: a view makes only the rows it shows, however many notes a class has. A subject's card is
// not one row but the run from its Subject row to its last Note row, each row drawing its slice.
//
// A new list updates the rows in place: a row found again by its key (the kind of row and the
// keys of the pupil, subject, period and note it belongs to) keeps its place and its delegate, so
// only the texts that differ change on screen.
class QUILLMAR_EXPORT NotesReport : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // The grade records as QML holds them: a script array of maps, or a list of maps from C++.
    // An owner in C++ that holds them as JSON hands them over with setRecords instead.
    Q_PROPERTY(QVariant notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(Grouping grouping READ grouping WRITE setGrouping NOTIFY groupingChanged)
    // A Row per line of the report, top to bottom: per pupil by name when grouped by pupil, else
    // every record taken as one pupil's.
    Q_PROPERTY(RowListModel *rows READ rowModel CONSTANT)
    QML_ELEMENT

public:
    enum class Grouping {
        ByStudent,
        BySubject,
    };
    Q_ENUM(Grouping)

    enum class Kind {
        Pupil,   // a pupil's header
        Subject, // the top of a subject's card, with its header
        Period,  // a period's header in a card
        Note,    // one evaluation in a card
    };
    Q_ENUM(Kind)

    struct Row {
        QStringList id;
        Kind kind = Kind::Note;
        // The pupil's or subject's name, the period's label, the kind of evaluation.
        QString title;
        // The pupil's or subject's count line, the period's number of notes, the note's date
        // (empty when it has none).
        QString detail;
        QString score; // a note's
        // The first period of its card, the first note of its period: no line above it.
        bool first = false;
        // The last note of its card: the card's bottom edge is under it.
        bool last = false;

        QStringList key() const { return id; }
        static QList<RowRole<Row>> roles();
    };

    explicit NotesReport(QObject *parent = nullptr) : QObject(parent) {}

    QVariant notes() const;
    void setNotes(const QVariant &notes);
    // The records as JSON, without the round trip through QML's values that `notes` costs.
    void setRecords(QList<Json> records);
    Grouping grouping() const { return m_grouping; }
    void setGrouping(Grouping grouping);

    RowListModel *rowModel() { return &m_rows; }
    const TypedRowModel<Row> &rows() const { return m_rows; }

    // A view sets its grouping and its records in any order: the rows are made once, at the end.
    void classBegin() override { m_building = true; }
    void componentComplete() override;

signals:
    void notesChanged();
    void groupingChanged();

private:
    void refresh();

    QList<Json> m_records;
    Grouping m_grouping = Grouping::ByStudent;
    bool m_building = false;
    TypedRowModel<Row> m_rows{this};
};
