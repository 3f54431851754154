/*
 * Reads a JSON string as an ISO 8601 date-time, after trimming surrounding whitespace, and
 * converts a valid result to local time.
 */
#include "common/local_date_time.h"

namespace screens {

std::optional<QDateTime> localDateTime(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QDateTime moment =
        QDateTime::fromString(json::toQString(value.get<std::string>()).trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toLocalTime();
}

} // namespace screens
