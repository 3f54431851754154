#pragma once

#include "quillmar_export.h"
#include "screens/class_batch_entry_screen/batch_entry_rules.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtQml/qqmlregistration.h>

struct StudentSummary;

// The pupils of the chosen class with what was entered for each. The entries live here rather
// than in the rows' fields: a list view drops the rows it scrolls past, and the typed grades must
// survive that (and a failed save).
class QUILLMAR_EXPORT BatchEntryRowModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the batch entry state")

public:
    enum Role {
        StudentIdRole = Qt::UserRole + 1,
        NameRole,
        MatriculeRole,
        ScoreRole,
        StateRole,
        StateIndexRole,
    };

    explicit BatchEntryRowModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_rows.size()); }

    // Every pupil with an empty grade and "present"; what was entered before is dropped.
    void reset(const QList<StudentSummary> &students);
    void clear();

    Q_INVOKABLE void setScore(int row, const QString &text);
    // `index` into batchentry::attendanceStates().
    Q_INVOKABLE void setStateIndex(int row, int index);
    void setAllStates(const QString &state);

    QList<batchentry::EntryRow> entries() const;

signals:
    void countChanged();

private:
    struct Row {
        batchentry::EntryRow entry;
        QString name;
        QString matricule;
    };

    bool valid(int row) const { return row >= 0 && row < m_rows.size(); }

    QList<Row> m_rows;
};
