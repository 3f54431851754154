#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

// One suggestion of a picker: the option's position in the picker's own list, which a pick hands
// back, and the text it shows.
struct LookupSuggestionRow {
    int optionIndex = 0;
    QString label;

    int key() const { return optionIndex; }
    static QList<RowRole<LookupSuggestionRow>> roles()
    {
        return {{"optionIndex", &LookupSuggestionRow::optionIndex}, {"label", &LookupSuggestionRow::label}};
    }
};

// The rows of a suggestion panel: the options that the picker's query kept, in the order it gives
// them, each with its text. A position outside the labels is left out. As the query narrows or
// widens, the suggestions still shown keep their rows.
class QUILLMAR_EXPORT LookupSuggestions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY labelsChanged)
    Q_PROPERTY(QList<int> indices READ indices WRITE setIndices NOTIFY indicesChanged)
    Q_PROPERTY(RowListModel *rows READ rows CONSTANT)
    QML_ELEMENT

public:
    explicit LookupSuggestions(QObject *parent = nullptr);

    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    QList<int> indices() const { return m_indices; }
    void setIndices(const QList<int> &indices);
    RowListModel *rows() { return &m_rows; }
    // The option shown on that row; -1 for a row that is not there.
    Q_INVOKABLE int optionIndexAt(int row) const;
    const TypedRowModel<LookupSuggestionRow> &suggestionRows() const { return m_rows; }

signals:
    void labelsChanged();
    void indicesChanged();

private:
    void rebuild();

    QStringList m_labels;
    QList<int> m_indices;
    TypedRowModel<LookupSuggestionRow> m_rows;
};
