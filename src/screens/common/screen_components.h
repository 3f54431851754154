#pragma once

#include "common/module_components.h"
#include "quillmar_export.h"
#include "widgets/dialogs/dialogs.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

class QObject;

// Screens and dialogs of the module opened by their type name in the window of `context` (a view,
// a view's state, or an object those own), so that a screen can open another that a later build
// adds: a name the module does not hold yet opens nothing, quietly.
namespace screens {

// Pushes the screen as a full page over the window's navigator and completes with its result when
// it pops (no result: an invalid or null QVariant); completes at once without a result when the
// type is not in the module or `context` is in no window.
QUILLMAR_EXPORT QCoro::Task<QVariant> push(QObject *context, QString typeName, QVariantMap properties);

// Opens the dialog modally in the window and completes with its result; dismissed when the user
// dismisses it, the type is not in the module or `context` is in no window.
QUILLMAR_EXPORT QCoro::Task<DialogResult> openDialog(QObject *context, QString typeName, QVariantMap properties);

// The same as a bottom sheet.
QUILLMAR_EXPORT QCoro::Task<DialogResult> openBottomSheet(QObject *context, QString typeName, QVariantMap properties);

} // namespace screens
