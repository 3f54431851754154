/*
 * Reads the dashboard figures from the server's JSON and looks them up by key; fromJson fills the
 * list once, and metric scans it linearly.
 */
#include "models/dashboard_data.h"

#include "models/record_fields.h"

DashboardData DashboardData::fromJson(const Json &object)
{
    DashboardData data;
    if (const auto metrics = record_fields::object(object, "metrics")) {
        for (const auto &[key, value] : metrics->items()) {
            // A figure the server could not compute still holds its place, as 0.
            const double number = value.is_number() ? value.get<double>() : 0.0;
            data.metrics.append(DashboardMetric{json::toQString(key), number});
        }
    }
    data.unreadNotifications = record_fields::wholeNumberOr(object, "unread_notifications", 0);
    // Without an establishment object, the name stays absent and the currency stays "FCFA"; a
    // missing currency member also keeps "FCFA".
    if (const auto establishment = record_fields::object(object, "establishment")) {
        data.establishmentName = record_fields::text(*establishment, "name");
        data.currency = record_fields::textOr(*establishment, "currency", data.currency);
    }
    return data;
}

std::optional<double> DashboardData::metric(const QString &key) const
{
    for (const DashboardMetric &entry : metrics) {
        if (entry.key == key)
            return entry.value;
    }
    return std::nullopt;
}
