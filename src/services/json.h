#pragma once

#include "quillmar_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Every JSON value of the core keeps its members' order and its number kind (5 and 5.0 differ).
using Json = nlohmann::ordered_json;

namespace json {

// Deepest nesting an answer may have; deeper documents are refused rather than risking the stack.
inline constexpr int kMaxDepth = 1024;

// Parses strict UTF-8 JSON text. Returns nothing for invalid UTF-8, invalid JSON, or nesting
// deeper than kMaxDepth. Duplicate member names keep the last value, in the first one's place.
QUILLMAR_EXPORT std::optional<Json> parse(const QByteArray &bytes);

// Compact JSON text, UTF-8. Never throws for values built from valid texts.
QUILLMAR_EXPORT QByteArray dump(const Json &value);

// The value itself when it is an object, otherwise a new empty object.
QUILLMAR_EXPORT Json asObject(const Json &value);
// The same without a copy of an object handed over.
QUILLMAR_EXPORT Json asObject(Json &&value);

// Member `key` of an object when it is a string; nothing for any other value or a missing member.
QUILLMAR_EXPORT std::optional<QString> stringMember(const Json &object, const char *key);

// A string's own text; the compact JSON text of any other value ("42", "true").
QUILLMAR_EXPORT QString scalarText(const Json &value);

QUILLMAR_EXPORT QString toQString(const std::string &utf8);
QUILLMAR_EXPORT std::string toStd(const QString &text);

} // namespace json
