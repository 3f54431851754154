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

// What became of one registration, read from its own answer: the client's operation id sent with
// it, which is also its outbox key when it could not be sent and waits in the outbox.
struct QUILLMAR_EXPORT RegistrationSubmission {
    bool queued = false;
    QString operationId;
};
