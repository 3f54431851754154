/*
 * Keeps a flat QML list model in step with each new load by comparing entries on a serialised
 * identity instead of resetting the model. An update first counts how often each incoming identity
 * is wanted. It then removes the surplus old rows in runs, from the bottom up. Finally it walks
 * the incoming order, keeping, moving or inserting the row for each place and reporting the roles
 * that changed. Every structural change calls the subclass hook between its begin and end
 * notifications, so the typed rows, m_entries and m_identities stay index-aligned. Role numbers
 * start at Qt::UserRole + 1, one per role-name position.
 */
#include "models/row_list_model.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include <utility>

RowListModel::RowListModel(QList<QByteArray> names, QObject *parent)
    : QAbstractListModel(parent), m_roleNames(std::move(names))
{
}

// Keyed entries are compared by key alone, so two rows with equal keys but different values count
// as the same row. The leading tag keeps a key from ever matching a value list.
QByteArray RowListModel::identity(const Entry &entry)
{
    // The values' own serialisation tells apart what their text would not (1 from "1", a list
    // from its joined text).
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    if (entry.key)
        stream << QStringLiteral("key") << *entry.key;
    else
        stream << QStringLiteral("values") << entry.values;
    return bytes;
}

void RowListModel::update(QList<Entry> incoming)
{
    const int before = count();
    QList<QByteArray> identities;
    identities.reserve(incoming.size());
    for (const Entry &entry : incoming)
        identities.append(identity(entry));

    // On a first load everything arrives as one insert of [0, n - 1], with no comparison.
    if (m_entries.isEmpty() && !incoming.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(incoming.size()) - 1);
        insertRowsAt(0, 0, static_cast<int>(incoming.size()));
        m_entries = std::move(incoming);
        m_identities = std::move(identities);
        endInsertRows();
        emit countChanged();
        return;
    }

    // Rows that are gone (or kept fewer times than before) leave first, the last ones first, a
    // run of neighbours at once.
    QHash<QByteArray, int> wanted;
    // Example: old identities A, B, A and incoming A, C give wanted {A: 1, C: 1}. The first old A
    // uses up its count, while B and the second A find zero and are marked gone at rows 1 and 2.
    for (const QByteArray &id : identities)
        ++wanted[id];
    QList<int> gone;
    for (int row = 0; row < count(); ++row) {
        int &left = wanted[m_identities.at(row)];
        if (left > 0)
            --left;
        else
            gone.append(row);
    }
    // Removing from the highest rows down keeps the lower indexes still in gone valid; rows 1 and
    // 2 above leave as one removal of [1, 2].
    while (!gone.isEmpty()) {
        const int last = gone.takeLast();
        int first = last;
        while (!gone.isEmpty() && gone.constLast() == first - 1)
            first = gone.takeLast();
        beginRemoveRows(QModelIndex(), first, last);
        removeRowsAt(first, last);
        m_entries.remove(first, last - first + 1);
        m_identities.remove(first, last - first + 1);
        endRemoveRows();
    }

    // Then, place by place, the row that belongs there is kept, moved up or made.
    for (int at = 0; at < incoming.size(); ++at) {
        int found = -1;
        // Only rows from `at` on are searched, since the places before it are already settled.
        for (int row = at; row < count(); ++row) {
            if (m_identities.at(row) == identities.at(at)) {
                found = row;
                break;
            }
        }
        if (found < 0) {
            // The hook takes its row from the typed model's own incoming copy, so moving
            // incoming[at] into m_entries right after does not affect it.
            beginInsertRows(QModelIndex(), at, at);
            insertRowsAt(at, at, 1);
            m_entries.insert(at, std::move(incoming[at]));
            m_identities.insert(at, identities.at(at));
            endInsertRows();
            continue;
        }
        if (found != at) {
            beginMoveRows(QModelIndex(), found, found, QModelIndex(), at);
            moveRowTo(found, at);
            m_entries.move(found, at);
            m_identities.move(found, at);
            endMoveRows();
        }
        QList<int> changed;
        // The old values are read before the entry is overwritten; both lists hold one value per
        // role name, so role index n maps to role number Qt::UserRole + 1 + n.
        const QVariantList &was = m_entries.at(at).values;
        const QVariantList &now = incoming.at(at).values;
        for (int role = 0; role < now.size(); ++role) {
            if (was.at(role) != now.at(role))
                changed.append(Qt::UserRole + 1 + role);
        }
        // The row itself is replaced even when no role differs: fields the rows keep for C++
        // alone may have changed.
        replaceRowAt(at, at);
        m_entries[at] = std::move(incoming[at]);
        if (!changed.isEmpty())
            emit dataChanged(index(at), index(at), changed);
    }
    // Moves and replacements leave the count alone, so countChanged is emitted only when the
    // number of rows differs from before.
    if (count() != before)
        emit countChanged();
}

QVariantMap RowListModel::get(int row) const
{
    QVariantMap values;
    // An index outside the rows gives an empty map instead of failing.
    if (row < 0 || row >= count())
        return values;
    for (int role = 0; role < m_roleNames.size(); ++role)
        values.insert(QString::fromUtf8(m_roleNames.at(role)), m_entries.at(row).values.at(role));
    return values;
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    // Roles below Qt::UserRole + 1, such as Qt::DisplayRole, give a negative column and fall to
    // the invalid QVariant.
    const int column = role - (Qt::UserRole + 1);
    if (!index.isValid() || index.parent().isValid() || index.row() >= count() || column < 0 ||
        column >= m_roleNames.size())
        return {};
    return m_entries.at(index.row()).values.at(column);
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int role = 0; role < m_roleNames.size(); ++role)
        names.insert(Qt::UserRole + 1 + role, m_roleNames.at(role));
    return names;
}
