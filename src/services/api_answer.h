#pragma once

#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class QUrl;

// Small pieces shared by the endpoint methods: reading the answer envelope and writing addresses.
namespace api_answer {

inline const QString kGet = QStringLiteral("GET");
inline const QString kPost = QStringLiteral("POST");
inline const QString kPatch = QStringLiteral("PATCH");

using QueryItems = QList<QPair<QString, QString>>;

// The answer's "data" when it is an object, else an empty object.
Json dataObject(const Json &document);
// Whether the answer is the synthetic one of a change kept in the outbox.
bool wasQueued(const Json &document);
// The object items of the answer's "data" list; other items, or a "data" that is no list, give none.
QList<Json> recordList(const Json &document);
// The same, taking the items out of an answer that is no longer needed instead of copying them.
QList<Json> recordList(Json &&document);

// application/x-www-form-urlencoded: unreserved bytes kept, a blank as "+", the rest as %XX.
QString formEncoded(const QString &text);
QString withQuery(const QString &path, const QueryItems &items);
// A reference is one path segment: a "/" or "?" in it must not change the address.
QString pathSegment(const QString &reference);

// Addresses handed to the desktop's launcher: anything but a web address (file:, a custom
// scheme, script) could start a program on the user's computer.
bool isWebAddress(const QUrl &url);

} // namespace api_answer
