#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// Every expected failure of the REST client. Screens catch this type only and show `message()`.
class QUILLMAR_EXPORT ApiException : public std::exception {
public:
    ApiException(QString code, QString message, std::optional<int> statusCode = std::nullopt,
                 Json details = Json::object(), std::shared_ptr<const std::exception> cause = nullptr);

    const QString &code() const noexcept { return m_code; }
    const QString &message() const noexcept { return m_message; }
    std::optional<int> statusCode() const noexcept { return m_statusCode; }
    // The transport failure behind a "network_error" of the offline fallback.
    const std::shared_ptr<const std::exception> &cause() const noexcept { return m_cause; }
    // The error answer's "error" object; an empty object when there is none.
    const Json &details() const noexcept { return m_details; }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    std::optional<int> m_statusCode;
    Json m_details;
    std::shared_ptr<const std::exception> m_cause;
    QByteArray m_what;
};

// The request never got an answer: refused, reset, unresolvable host, TLS failure, or time-out.
class QUILLMAR_EXPORT TransportError : public std::runtime_error {
public:
    TransportError(const QString &description, bool timedOut);
    bool timedOut() const noexcept { return m_timedOut; }

private:
    bool m_timedOut;
};

// The client was destroyed while the call was out (the application is closing): there is no one
// left to tell, and nothing of the client may be touched any more.
class QUILLMAR_EXPORT ClientClosedError : public std::runtime_error {
public:
    ClientClosedError();
};

// A method other than GET, POST, PATCH and DELETE: a programming error, never shown to users.
class QUILLMAR_EXPORT UnsupportedOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
