#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QVariant>

struct ApiEstablishment;
struct ApiUser;
struct DashboardData;

// The one place where records and JSON become QML values. Maps keep the order of their source
// where a view lists members in the server's order (QVariantMap would sort them, so ordered
// members travel as a list of {key, value} entries).
namespace qmlvalues {

// {id, name, logoUrl (or null), resolvedLogoUrl (or null; against `apiBaseUrl`)}
QUILLMAR_EXPORT QVariantMap establishment(const ApiEstablishment &value, const QString &apiBaseUrl);
// {id, identifier, firstName, lastName, roles, displayName, initials, profileLabel,
//  establishment (or null), establishments}
QUILLMAR_EXPORT QVariantMap user(const ApiUser &value, const QString &apiBaseUrl);
// {metrics: [{key, value, integral}], unreadNotifications, establishmentName (or null), currency}
QUILLMAR_EXPORT QVariantMap dashboard(const DashboardData &value);
// A JSON value as a QML value; objects become maps (their order is lost: use for look-ups only).
QUILLMAR_EXPORT QVariant fromJson(const Json &value);
// A QML value (as JavaScript hands it to C++: maps, lists, texts, numbers, booleans, null) as
// JSON; whole doubles stay floats, so 5.0 keeps its kind. Unknown kinds become null.
QUILLMAR_EXPORT Json toJson(const QVariant &value);
// Members of a JSON object in order, as [{key, value}].
QUILLMAR_EXPORT QVariantList orderedMembers(const Json &object);

} // namespace qmlvalues
