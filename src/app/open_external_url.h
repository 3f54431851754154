#pragma once

#include "quillmar_export.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QString>

namespace quillmar {

// Opens the address outside the application, in the user's default external application.
// Completes with true when the platform could open it; false when it could not, when the
// address is no web address, or when no URL launcher answers.
QUILLMAR_EXPORT QCoro::Task<bool> openExternalUrl(QString url);

} // namespace quillmar
