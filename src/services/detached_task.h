#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quillmar {

// Runs an operation that nobody awaits (a push event's refresh, a view's action). Operations
// report the failures users should see themselves (they catch ApiException and set the state a
// view shows); whatever still escapes is a bug. It is handed to the unhandled-failure handler
// and the application keeps running.
QUILLMAR_EXPORT void startDetached(QCoro::Task<> task);
// The same policy for an operation that a view awaits (a pull-to-refresh): the returned task
// always completes, also when the operation let a failure escape.
QUILLMAR_EXPORT QCoro::Task<> settled(QCoro::Task<> task);

// Receives the description of a failure that escaped a detached operation. The default handler
// logs it as critical; tests install one that fails the test.
using UnhandledFailureHandler = std::function<void(const QString &what)>;
QUILLMAR_EXPORT void setUnhandledFailureHandler(UnhandledFailureHandler handler);
QUILLMAR_EXPORT void reportUnhandledFailure(const QString &what);

} // namespace quillmar
