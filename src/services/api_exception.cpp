/*
 * Builds the client's three error types, each keeping only what its constructor is given.
 */
#include "services/api_exception.h"

// details is forced to an object, and the what() text is composed once as "code: message" in UTF-8
// and stored, so what() can return a pointer into it.
ApiException::ApiException(QString code, QString message, std::optional<int> statusCode, Json details,
                           std::shared_ptr<const std::exception> cause)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_details(details.is_object() ? std::move(details) : Json::object())
    , m_cause(std::move(cause))
    , m_what((m_code + QStringLiteral(": ") + m_message).toUtf8())
{
}

ClientClosedError::ClientClosedError() : std::runtime_error("HTTP client destroyed during the call") {}

TransportError::TransportError(const QString &description, bool timedOut)
    : std::runtime_error(description.toStdString()), m_timedOut(timedOut)
{
}
