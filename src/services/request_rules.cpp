/*
 * Pure string rules over method, path and JSON body, with no state. A change is exactly one of the
 * methods POST, PATCH and DELETE, written in upper case.
 */
#include "services/request_rules.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <array>

namespace request_rules {

namespace {

// These are matched as plain prefixes of the whole path, query included.
constexpr std::array<const char *, 13> kQueueablePrefixes = {
    "/api/students", "/api/registrations",     "/api/notes",    "/api/attendance",     "/api/sanctions",
    "/api/payments", "/api/cash/transactions", "/api/messages", "/api/notifications/", "/api/transport/trips",
    "/api/canteen",  "/api/canteen/records",   "/api/cash",
};

bool isChange(const QString &method)
{
    return method == QLatin1String("POST") || method == QLatin1String("PATCH") || method == QLatin1String("DELETE");
}

} // namespace

QString barePath(const QString &path)
{
    // The path is cut at whichever of ? or # comes first, so /api/notes?x=1#top gives /api/notes.
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'?' || path[i] == u'#')
            return path.left(i);
    }
    return path;
}

bool selectsById(const QString &path)
{
    const auto mark = path.indexOf(u'?');
    if (mark < 0)
        return false;
    const QUrlQuery query(path.mid(mark + 1));
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        // An item named id, or one ending in _id, counts: ?student_id=5 and ?id=2 do, but ?idx=2
        // does not.
        if (name == QLatin1String("id") || name.endsWith(QLatin1String("_id")))
            return true;
    }
    return false;
}

bool requiresMutationIdempotency(const QString &method, const QString &path)
{
    if (!isChange(method))
        return false;
    const QString bare = barePath(path);
    // POST /api/notes needs a key, while POST /api/auth/login and any GET do not.
    return bare.startsWith(QLatin1String("/api/")) && !bare.startsWith(QLatin1String("/api/auth/"));
}

bool queueable(const QString &method, const QString &path)
{
    if (!isChange(method))
        return false;
    for (const char *prefix : kQueueablePrefixes) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QString entityKey(const QString &method, const QString &path, const std::optional<Json> &body)
{
    QString entity;
    if (body && body->is_object()) {
        // The first of these members that is present and non-null names the record. With none of
        // them, the key ends in an empty part, as in post:/api/notes: for a POST with no body.
        static constexpr const char *kEntityMembers[] = {"id", "student_id", "attendance_id"};
        for (const char *member : kEntityMembers) {
            const auto it = body->find(member);
            if (it != body->end() && !it->is_null()) {
                entity = json::scalarText(*it);
                break;
            }
        }
    }
    return method.toLower() + u':' + barePath(path) + u':' + entity;
}

} // namespace request_rules
