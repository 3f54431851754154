#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

// The two decisions on a registration whose replay the server refused as a conflict.
class QUILLMAR_EXPORT RegistrationConflictStrategy {
public:
    enum Value { keepServer, mergeLocal };

    constexpr RegistrationConflictStrategy(Value value) : m_value(value) {}
    constexpr Value value() const { return m_value; }

    // Sent to the server as "strategy".
    QString wireValue() const;

    constexpr bool operator==(const RegistrationConflictStrategy &other) const = default;

private:
    Value m_value;
};

// The outcome of creating a registration. It carries nothing: whether it was queued is read from
// ApiClient::lastResponseOffline.
struct QUILLMAR_EXPORT RegistrationSubmission {};
