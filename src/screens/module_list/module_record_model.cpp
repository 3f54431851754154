/*
 * List model of one module's records for QML. setRecords either rebuilds every row when the module
 * changes, looking up the module's icon, or reconciles the new records with the current rows by
 * identity, through removals, moves, inserts and per-row data changes. Each row keeps its record,
 * an identity string, a cached view built lazily by viewAt, and an entered flag set by
 * markEntered. The title, details and value roles come from that cached view; the unread role
 * reads the record directly.
 */
#include "screens/module_list/module_record_model.h"

#include "models/module_catalogue.h"
#include "models/qml_values.h"
#include "screens/module_list/modules_grid.h"

#include <QtCore/QHash>

#include <algorithm>
#include <utility>

ModuleRecordModel::ModuleRecordModel(QObject *parent) : QAbstractListModel(parent) {}

void ModuleRecordModel::setRecords(const QString &moduleKey, QList<Json> records)
{
    // countChanged is emitted only when the row count actually differs, in either path.
    const int before = count();
    if (moduleKey == m_moduleKey) {
        updateInPlace(std::move(records));
    } else {
        // Another module shows other views: every row is new.
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(records.size());
        for (Json &record : records) {
            QString id = identity(record);
            // The view is computed on first read, and every row starts not yet entered.
            m_rows.append(Row{std::move(record), std::move(id), std::nullopt, false});
        }
        m_moduleKey = moduleKey;
        const QList<MvpModule> &catalogue = mvpModules();
        const auto found = std::find_if(catalogue.cbegin(), catalogue.cend(),
                                        [&](const MvpModule &module) { return module.key == moduleKey; });
        // An unknown module key gives an empty icon name and the "filled" style.
        m_iconName = found == catalogue.cend() ? QString() : found->icon.name;
        m_iconStyle =
            found == catalogue.cend() ? QStringLiteral("filled") : ModulesGrid::iconStyleName(found->icon.style);
        endResetModel();
        emit moduleChanged();
    }
    if (count() != before)
        emit countChanged();
}

void ModuleRecordModel::updateInPlace(QList<Json> records)
{
    // Example: rows [A, B, C] and records [C, A, D]. B is removed; C moves to row 0; A stays; D is
    // inserted at row 2. A and C keep their cached views and entered flags.
    QList<Row> incoming;
    incoming.reserve(records.size());
    QHash<QString, int> wanted;
    for (Json &record : records) {
        QString id = identity(record);
        // Identical records without an id share one identity, so the count tells how many of them
        // may stay.
        ++wanted[id];
        incoming.append(Row{std::move(record), std::move(id), std::nullopt, false});
    }

    // Rows whose record is gone (or kept fewer times than before) leave first, last one first.
    QList<int> gone;
    for (int row = 0; row < count(); ++row) {
        // operator[] inserts 0 for an identity missing from the new records, so its row is gone.
        // If A was there twice and comes once, the first A stays and the second leaves.
        int &left = wanted[m_rows.at(row).identity];
        if (left > 0)
            --left;
        else
            gone.append(row);
    }
    // Removing from the highest index down keeps the indexes still to be removed valid.
    for (auto it = gone.crbegin(); it != gone.crend(); ++it) {
        beginRemoveRows(QModelIndex(), *it, *it);
        m_rows.removeAt(*it);
        endRemoveRows();
    }

    // Then, position by position, the row that belongs there is kept, moved up or made.
    static const QList<int> contentRoles{TitleRole, DetailsRole, TableDetailsRole, ValueRole, HasValueRole, UnreadRole};
    for (int at = 0; at < incoming.size(); ++at) {
        Row &next = incoming[at];
        int found = -1;
        // The search starts at at, because every row before it already matches its position.
        for (int row = at; row < count(); ++row) {
            if (m_rows.at(row).identity == next.identity) {
                found = row;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows(QModelIndex(), at, at);
            m_rows.insert(at, std::move(next));
            endInsertRows();
            continue;
        }
        if (found != at) {
            // Here found is always greater than at, so the row moves up and Qt's destination is at
            // itself.
            beginMoveRows(QModelIndex(), found, found, QModelIndex(), at);
            m_rows.move(found, at);
            endMoveRows();
        }
        Row &kept = m_rows[at];
        // Only a changed record drops the cached view; the entered flag survives, so the row does
        // not play its entrance again.
        if (kept.record != next.record) {
            kept.record = std::move(next.record);
            kept.view.reset();
            // EnteredRole is left out because the entered flag did not change.
            emit dataChanged(index(at), index(at), contentRoles);
        }
    }
}

QString ModuleRecordModel::identity(const Json &record)
{
    // A non-null "id" keys the row by its JSON text, so 5 and "5" are different rows. Without one,
    // the whole record is the key, and any edit makes it a new row.
    if (record.is_object()) {
        const auto id = record.find("id");
        if (id != record.end() && !id->is_null())
            return QStringLiteral("id:") + QString::fromUtf8(json::dump(*id));
    }
    return QStringLiteral("record:") + QString::fromUtf8(json::dump(record));
}

void ModuleRecordModel::markEntered(int row)
{
    // Out-of-range or already entered rows emit nothing, so repeated calls from the view are
    // cheap.
    if (row < 0 || row >= count() || m_rows.at(row).entered)
        return;
    m_rows[row].entered = true;
    emit dataChanged(index(row), index(row), {EnteredRole});
}

QVariant ModuleRecordModel::recordAt(int row) const
{
    if (row < 0 || row >= count())
        return QVariant::fromValue(nullptr);
    return qmlvalues::fromJson(m_rows.at(row).record);
}

QString ModuleRecordModel::tableDetails(const QString &details)
{
    QString line = details;
    // "Math\nCoef 2" becomes "Math · Coef 2" for a single table cell.
    return line.replace(QLatin1Char('\n'), QStringLiteral(" · "));
}

bool ModuleRecordModel::isUnread(const Json &record)
{
    if (!record.is_object())
        return false;
    const auto it = record.find("is_read");
    // Only an explicit false counts as unread; a missing or non-boolean value shows as read.
    return it != record.end() && it->is_boolean() && !it->get<bool>();
}

int ModuleRecordModel::computedViews() const
{
    // Counts rows whose view has been built, which shows how lazy the computation stays.
    return static_cast<int>(
        std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.view.has_value(); }));
}

int ModuleRecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ModuleRecordModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from another level or past the end, which can come from a stale delegate.
    if (!index.isValid() || index.parent().isValid() || index.row() >= count())
        return {};
    const int row = index.row();
    switch (role) {
    case TitleRole:
        return viewAt(row).title;
    case DetailsRole:
        return viewAt(row).details;
    case TableDetailsRole:
        return tableDetails(viewAt(row).details);
    case ValueRole:
        return viewAt(row).value.value_or(QString());
    case HasValueRole:
        return viewAt(row).value.has_value();
    case UnreadRole:
        return isUnread(m_rows.at(row).record);
    case EnteredRole:
        return m_rows.at(row).entered;
    default:
        return {};
    }
}

QHash<int, QByteArray> ModuleRecordModel::roleNames() const
{
    return {
        {TitleRole, "title"},       {DetailsRole, "details"}, {TableDetailsRole, "tableDetails"}, {ValueRole, "value"},
        {HasValueRole, "hasValue"}, {UnreadRole, "unread"},   {EnteredRole, "entered"},
    };
}

const RecordView &ModuleRecordModel::viewAt(int row) const
{
    const Row &entry = m_rows.at(row);
    // Built on first read even from the const data(); a reset or a changed record clears it again.
    if (!entry.view)
        entry.view = recordview::viewFor(m_moduleKey, entry.record);
    return *entry.view;
}
