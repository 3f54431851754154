#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDateTime>

#include <optional>

namespace screens {

// A server's ISO 8601 date-time text (a blank instead of "T", or a date alone, is accepted) in
// local time; none when the value is not a text or not a date. Without an offset, the text is
// local time already.
QUILLMAR_EXPORT std::optional<QDateTime> localDateTime(const Json &value);

} // namespace screens
