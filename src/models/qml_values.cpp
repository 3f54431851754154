/*
 * Converts records and JSON into the QVariant maps and lists that QML reads, and converts values
 * coming back from QML into JSON. Absent optionals become a QVariant holding nullptr, which QML
 * reads as null. The record converters call derived methods such as displayName at conversion
 * time, so each map is a snapshot. fromJson and toJson recurse through arrays and objects, and
 * orderedMembers wraps fromJson to keep an object's member order.
 */
#include "models/qml_values.h"

#include <QtQml/QJSValue>

#include "models/api_establishment.h"
#include "models/api_user.h"
#include "models/dashboard_data.h"

#include <cmath>

namespace qmlvalues {
namespace {

QVariant optionalText(const std::optional<QString> &text)
{
    // A QVariant holding nullptr, rather than an invalid QVariant, makes QML read the field as
    // null instead of undefined.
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
    // Each listed establishment is resolved against the same base URL as the current one.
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
    // Integers keep 64 bits and their signedness instead of passing through double.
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
    // Binary values have no QML form and end as null below.
    case Json::value_t::binary:
        break;
    }
    return QVariant::fromValue(nullptr);
}

Json toJson(const QVariant &value)
{
    QVariant plain = value;
    // A JavaScript value handed over from QML is unwrapped into plain variants first, so its maps
    // and arrays take the branches below.
    if (plain.userType() == qMetaTypeId<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    switch (plain.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return plain.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return plain.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return plain.toULongLong();
    case QMetaType::Double:
    // A Float is widened to double, and both stay JSON floats.
    case QMetaType::Float:
        return plain.toDouble();
    case QMetaType::QString:
        return json::toStd(plain.toString());
    case QMetaType::QVariantList:
    // A string list goes through toList and becomes an array of strings.
    case QMetaType::QStringList: {
        Json list = Json::array();
        for (const QVariant &item : plain.toList())
            list.push_back(toJson(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = plain.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[json::toStd(it.key())] = toJson(it.value());
        return object;
    }
    // Any other kind, such as a date or a URL, reaches the null below.
    default:
        break;
    }
    return nullptr;
}

QVariantList orderedMembers(const Json &object)
{
    QVariantList members;
    // A non-object gives an empty list.
    if (!object.is_object())
        return members;
    // Entries follow the iteration order of the Json type; each value goes through fromJson, so
    // objects nested inside still become sorted maps.
    for (auto it = object.begin(); it != object.end(); ++it)
        members.append(QVariantMap{{QStringLiteral("key"), json::toQString(it.key())},
                                   {QStringLiteral("value"), fromJson(it.value())}});
    return members;
}

} // namespace qmlvalues
