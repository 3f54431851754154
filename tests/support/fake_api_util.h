#pragma once

#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

struct FakeApiError;

// Small helpers shared by the route sources of FakeApi.
namespace fake_api {

QString randomHex(int bytes);
// The query of a request target, decoded as a form: "+" is a blank.
QList<QPair<QString, QString>> decodedQuery(const QString &target);
// Lower case without accents, for searches that find "Koné" from "kone".
QString folded(const QString &text);
bool jsonListHas(const Json &list, qint64 id);
// True when the record's member `name` (or, for "x_id", the "id" of its object "x") reads `value`.
bool memberMatches(const Json &record, const QString &name, const QString &value);
// The pupil a record is about: its "student_id", or the "id" of its "student".
std::optional<qint64> studentIdOf(const Json &record);

Json envelope(Json data, Json meta = Json::object());
QString nowText();   // local date and time, ISO 8601 without zone
QString todayText(); // local date, YYYY-MM-DD
QString academicYear();

[[noreturn]] void invalid(const QString &message);
[[noreturn]] void notFound(const QString &message);
[[noreturn]] void conflict(const QString &code, const QString &message, Json existing = Json());
[[noreturn]] void forbidden();
// The member as text, trimmed; an empty text when it is missing or not a text.
QString textOf(const Json &object, const char *key);
// A required text member; fails with 422 and `message` when it is missing or blank.
QString required(const Json &object, const char *key, const QString &message);
// A required integer member.
qint64 requiredId(const Json &object, const char *key, const QString &message);

} // namespace fake_api
