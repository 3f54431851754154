/*
 * Turns the picker's labels and kept indices into rows of the typed row model. A change of either
 * property rebuilds every row. Setting an equal value does nothing and emits no signal.
 */
#include "widgets/lookup/lookup_suggestions.h"

LookupSuggestions::LookupSuggestions(QObject *parent) : QObject(parent), m_rows(this) {}

void LookupSuggestions::setLabels(const QStringList &labels)
{
    if (labels == m_labels)
        return;
    m_labels = labels;
    rebuild();
    emit labelsChanged();
}

void LookupSuggestions::setIndices(const QList<int> &indices)
{
    if (indices == m_indices)
        return;
    m_indices = indices;
    rebuild();
    emit indicesChanged();
}

void LookupSuggestions::rebuild()
{
    QList<LookupSuggestionRow> rows;
    rows.reserve(m_indices.size());
    for (const int index : std::as_const(m_indices)) {
        // Indices that no longer fit the labels, for example after the labels shrank, are dropped.
        if (index >= 0 && index < m_labels.size())
            rows.append({index, m_labels.at(index)});
    }
    m_rows.setRows(std::move(rows));
}

int LookupSuggestions::optionIndexAt(int row) const
{
    return row >= 0 && row < m_rows.rows().size() ? m_rows.at(row).optionIndex : -1;
}
