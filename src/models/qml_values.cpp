#include "models/qml_values.h"

#include "models/api_establishment.h"
#include "models/api_user.h"
#include "models/dashboard_data.h"

#include <cmath>

namespace qmlvalues {
namespace {

QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

} // namespace

QVariantMap establishment(const ApiEstablishment &value, const QString &apiBaseUrl)
{
    return {
        {QStringLiteral("id"), value.id},
        {QStringLiteral("name"), value.name},
        {QStringLiteral("logoUrl"), optionalText(value.logoUrl)},
        {QStringLiteral("resolvedLogoUrl"), optionalText(value.resolvedLogoUrl(apiBaseUrl))},
    };
}

QVariantMap user(const ApiUser &value, const QString &apiBaseUrl)
{
    QVariantList establishments;
    for (const ApiEstablishment &each : value.establishments)
        establishments.append(establishment(each, apiBaseUrl));
    return {
        {QStringLiteral("id"), value.id},
        {QStringLiteral("identifier"), value.identifier},
        {QStringLiteral("firstName"), optionalText(value.firstName)},
        {QStringLiteral("lastName"), optionalText(value.lastName)},
        {QStringLiteral("roles"), value.roles},
        {QStringLiteral("displayName"), value.displayName()},
        {QStringLiteral("initials"), value.initials()},
        {QStringLiteral("profileLabel"), value.profileLabel()},
        {QStringLiteral("establishment"), value.establishment
                                              ? QVariant(establishment(*value.establishment, apiBaseUrl))
                                              : QVariant::fromValue(nullptr)},
        {QStringLiteral("establishments"), establishments},
    };
}

QVariantMap dashboard(const DashboardData &value)
{
    QVariantList metrics;
    for (const DashboardMetric &metric : value.metrics) {
        metrics.append(QVariantMap{
            {QStringLiteral("key"), metric.key},
            {QStringLiteral("value"), metric.value},
            {QStringLiteral("integral"), std::isfinite(metric.value) && std::round(metric.value) == metric.value},
        });
    }
    return {
        {QStringLiteral("metrics"), metrics},
        {QStringLiteral("unreadNotifications"), value.unreadNotifications},
        {QStringLiteral("establishmentName"), optionalText(value.establishmentName)},
        {QStringLiteral("currency"), value.currency},
    };
}

QVariant fromJson(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QVariant::fromValue(nullptr);
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue<qint64>(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QVariant::fromValue<quint64>(value.get<quint64>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return json::toQString(value.get_ref<const std::string &>());
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const Json &item : value)
            list.append(fromJson(item));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(json::toQString(it.key()), fromJson(it.value()));
        return map;
    }
    case Json::value_t::binary:
        break;
    }
    return QVariant::fromValue(nullptr);
}

QVariantList orderedMembers(const Json &object)
{
    QVariantList members;
    if (!object.is_object())
        return members;
    for (auto it = object.begin(); it != object.end(); ++it)
        members.append(QVariantMap{{QStringLiteral("key"), json::toQString(it.key())},
                                   {QStringLiteral("value"), fromJson(it.value())}});
    return members;
}

} // namespace qmlvalues
