#include "screens/module_list/module_record_model.h"

#include "models/module_catalogue.h"
#include "models/qml_values.h"
#include "screens/module_list/modules_grid.h"

#include <algorithm>
#include <utility>

ModuleRecordModel::ModuleRecordModel(QObject *parent) : QAbstractListModel(parent) {}

void ModuleRecordModel::setRecords(const QString &moduleKey, QList<Json> records)
{
    const int before = count();
    beginResetModel();
    m_records = std::move(records);
    m_views = QList<std::optional<RecordView>>(m_records.size());
    const bool moduleChanges = moduleKey != m_moduleKey;
    if (moduleChanges) {
        m_moduleKey = moduleKey;
        const QList<MvpModule> &catalogue = mvpModules();
        const auto found = std::find_if(catalogue.cbegin(), catalogue.cend(),
                                        [&](const MvpModule &module) { return module.key == moduleKey; });
        m_iconName = found == catalogue.cend() ? QString() : found->icon.name;
        m_iconStyle = found == catalogue.cend() ? QStringLiteral("filled") : ModulesGrid::iconStyleName(found->icon.style);
    }
    endResetModel();
    if (moduleChanges)
        emit moduleChanged();
    if (count() != before)
        emit countChanged();
}

QVariant ModuleRecordModel::recordAt(int row) const
{
    if (row < 0 || row >= count())
        return QVariant::fromValue(nullptr);
    return qmlvalues::fromJson(m_records.at(row));
}

QString ModuleRecordModel::tableDetails(const QString &details)
{
    QString line = details;
    return line.replace(QLatin1Char('\n'), QStringLiteral(" · "));
}

bool ModuleRecordModel::isUnread(const Json &record)
{
    if (!record.is_object())
        return false;
    const auto it = record.find("is_read");
    return it != record.end() && it->is_boolean() && !it->get<bool>();
}

int ModuleRecordModel::computedViews() const
{
    return static_cast<int>(std::count_if(m_views.cbegin(), m_views.cend(),
                                          [](const std::optional<RecordView> &view) { return view.has_value(); }));
}

int ModuleRecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ModuleRecordModel::data(const QModelIndex &index, int role) const
{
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
        return isUnread(m_records.at(row));
    case IndexRole:
        return row;
    default:
        return {};
    }
}

QHash<int, QByteArray> ModuleRecordModel::roleNames() const
{
    return {
        {TitleRole, "title"},         {DetailsRole, "details"}, {TableDetailsRole, "tableDetails"},
        {ValueRole, "value"},         {HasValueRole, "hasValue"}, {UnreadRole, "unread"},
        {IndexRole, "index"},
    };
}

const RecordView &ModuleRecordModel::viewAt(int row) const
{
    std::optional<RecordView> &view = m_views[row];
    if (!view)
        view = recordview::viewFor(m_moduleKey, m_records.at(row));
    return *view;
}
