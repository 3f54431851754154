#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QString>
#include <QtCore/QStringList>

// How the shared records read answer members. A member of an unexpected JSON type counts as
// absent, so a record never fails on a malformed answer: it takes its fallback instead.
namespace record_fields {

// The member as text when it is a JSON string; none for any other value or a missing member.
std::optional<QString> text(const Json &object, const char *key);
QString textOr(const Json &object, const char *key, const QString &fallback);

// The member's integer part (truncated towards zero) when it is a JSON number; values outside
// the 64-bit range are clamped to it.
std::optional<qint64> wholeNumber(const Json &object, const char *key);
qint64 wholeNumberOr(const Json &object, const char *key, qint64 fallback);

// The member when it is an object; none otherwise.
std::optional<Json> object(const Json &object, const char *key);

// A JSON number in its text form: an integer in decimal digits, any other number in its
// shortest round-trip decimal form with at least one digit after the point ("5.0", "0.00015").
QString numberText(const Json &number);

// A JSON value written the way the server's records are shown when no view knows them: texts as
// they are, numbers by numberText, true/false, "null", lists as "[a, b]" and objects as
// "{key: value, key: value}" in their own order, nested values the same way.
QUILLMAR_EXPORT QString textForm(const Json &value);

bool isBlank(const QString &text);

// The words of a text: its pieces between runs of white space, empty pieces dropped.
QStringList words(const QString &text);

// The first character (a whole code point) of each of the first two words, upper-cased.
QString initialsOf(const QStringList &words);

} // namespace record_fields
