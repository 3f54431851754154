#pragma once

#include "models/record_fields.h"
#include "services/json.h"

#include <QtCore/QString>

#include <optional>

namespace screens {

// A member of a server record as a card shows it: a text as it is, any other value in its text
// form; none when the member is missing or null, or the record is no object.
inline std::optional<QString> memberText(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return found->is_string() ? json::toQString(found->get<std::string>()) : record_fields::textForm(*found);
}

} // namespace screens
