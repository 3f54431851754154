#pragma once

#include <QtCore/QVariant>

#include <optional>

namespace screens {

// A record id as QML hands it over (a number of any kind, or numeric text); none for null,
// undefined or anything else.
inline std::optional<qint64> idFromQml(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// An optional id as QML reads it: the number, or null.
inline QVariant idToQml(const std::optional<qint64> &id)
{
    return id ? QVariant::fromValue(*id) : QVariant::fromValue(nullptr);
}

} // namespace screens
