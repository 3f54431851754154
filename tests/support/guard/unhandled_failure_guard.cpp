// Linked into every test program: a failure that escapes an operation nobody awaits is a bug,
// so it ends the test run instead of being logged and forgotten as the application does.
#include "services/detached_task.h"

#include <QtCore/QtGlobal>

namespace {

const bool installed = [] {
    quillmar::setUnhandledFailureHandler(
        [](const QString &what) { qFatal("A detached operation failed: %s", qPrintable(what)); });
    return true;
}();

} // namespace
