#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

#include <functional>

namespace quillmar {

// The one policy for failures in work that nobody awaits lives in startDetached
// (services/detached_task.cpp):
//
// - An ApiException is the operation's own to report: operations catch it and set the state a
//   view shows. One that still escapes is a bug, handed to the unhandled-failure handler by its
//   code only (its message can quote what the user typed).
// - Any other failure (a local database that cannot be written, protected storage out of reach,
//   a broken invariant) is handed to the unhandled-failure handler with its description, and the
//   user is told once, in French, with kUnexpectedFailureNotice through the notice below. The
//   operation has reset its own flags before letting the failure go (the session's busy and
//   syncing flags, a screen's loading state), so the application stays usable.
// - A call cut short because the application is closing is no failure at all.
//
// A view that can say something more precise (the login screen) catches such a failure itself
// and shows its own message; it then never reaches this policy.
inline const QString kUnexpectedFailureNotice =
    QStringLiteral("Une erreur inattendue est survenue. Vos données locales sont conservées ; réessayez.");

// Shows the user the French notice of a failure that escaped a detached operation. The root view
// installs one over its snack bars; without one, the user is told nothing.
using FailureNotice = std::function<void(const QString &message)>;
QUILLMAR_EXPORT void setFailureNotice(FailureNotice notice);

} // namespace quillmar
