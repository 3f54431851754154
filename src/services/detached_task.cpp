#include "services/detached_task.h"

#include "services/api_exception.h"
#include "services/failure_notice.h"

#include <QtCore/QLoggingCategory>

#include <exception>

namespace quillmar {
namespace {

Q_LOGGING_CATEGORY(lcDetached, "quillmar.detached")

UnhandledFailureHandler &handler()
{
    static UnhandledFailureHandler current;
    return current;
}

FailureNotice &notice()
{
    static FailureNotice current;
    return current;
}

// The user hears of it once, whatever the handler did with the description.
void reportUnexpected(const QString &what)
{
    reportUnhandledFailure(what);
    if (notice())
        notice()(kUnexpectedFailureNotice);
}

// The policy for failures of unawaited work (see services/failure_notice.h).
QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const ClientClosedError &) {
        // The application is closing: a call cut short by it is no failure to report.
    } catch (const ApiException &error) {
        // Only the code: an API message can quote what the user typed.
        reportUnhandledFailure(QStringLiteral("ApiException %1").arg(error.code()));
    } catch (const std::exception &error) {
        reportUnexpected(QString::fromUtf8(error.what()));
    } catch (...) {
        reportUnexpected(QStringLiteral("unknown exception"));
    }
}

} // namespace

void startDetached(QCoro::Task<> task)
{
    // The guard's own task may be dropped: a QCoro task runs on when its handle goes away.
    [[maybe_unused]] QCoro::Task<> running = guarded(std::move(task));
}

QCoro::Task<> settled(QCoro::Task<> task)
{
    co_await guarded(std::move(task));
}

void setUnhandledFailureHandler(UnhandledFailureHandler newHandler)
{
    handler() = std::move(newHandler);
}

void setFailureNotice(FailureNotice newNotice)
{
    notice() = std::move(newNotice);
}

void reportUnhandledFailure(const QString &what)
{
    if (handler()) {
        handler()(what);
        return;
    }
    qCCritical(lcDetached).noquote() << "A background operation failed:" << what;
}

} // namespace quillmar
