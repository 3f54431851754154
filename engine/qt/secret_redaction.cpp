/*
 * Wraps the process's message handler so that every message first passes through redactSecrets,
 * which blanks credential query values and Bearer tokens using two case-insensitive patterns. The
 * handler found at install time, or standard error when there was none, gets only the redacted
 * text.
 */
#include "secret_redaction.h"

#include <cstdio>
#include <mutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QtGlobal>

namespace {

// The handler replaced at install time. When it is null, redactingHandler formats and prints the
// line itself.
QtMessageHandler previousHandler = nullptr;

void redactingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString redacted = redactSecrets(message);
    if (previousHandler) {
        previousHandler(type, context, redacted);
        return;
    }
    const QString line = qFormatLogMessage(type, context, redacted);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

QString redactSecrets(const QString &text)
{
    // A parameter's value ends where the address does: at the next parameter, a fragment, a space
    // or a closing quote.
    static const QRegularExpression parameter(
        QStringLiteral(R"(([?&;](?:ticket|token|access_token|refresh_token|password|code|signature)=)[^&;#\s'"<>]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral(R"((\bBearer\s+)[^\s'"]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    // Group 1 keeps the separator and parameter name, so "?token=abc&x=1" becomes
    // "?token=***&x=1".
    result.replace(parameter, QStringLiteral("\\1***"));
    result.replace(bearer, QStringLiteral("\\1***"));
    return result;
}

void installSecretRedaction()
{
    static std::once_flag installed;
    // call_once keeps repeated or concurrent calls from installing twice. A second install would
    // leave previousHandler pointing at redactingHandler itself, which would then call itself
    // without end.
    std::call_once(installed, [] { previousHandler = qInstallMessageHandler(&redactingHandler); });
}
