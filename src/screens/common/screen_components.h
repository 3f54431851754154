#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

class QObject;
class QQmlComponent;
class QQmlEngine;

// Screens and dialogs of the module reached by their type name, so that a screen can open another
// that a later build adds: a name the module does not hold yet gives no component, quietly.
namespace screens {

// The component of the module's type, compiled once per engine; null when the module lacks it.
QUILLMAR_EXPORT QQmlComponent *componentFor(QQmlEngine *engine, const QString &typeName);

// Pushes the screen as a full page over the navigator and completes with its result when it
// pops (no result: an invalid or null QVariant); completes at once without a result when the type
// is not in the module or `context` has no engine.
QUILLMAR_EXPORT QCoro::Task<QVariant> push(QObject *context, QString typeName, QVariantMap properties);

// Opens the dialog modally and completes with its result; without one when it is dismissed or the
// type is not in the module.
QUILLMAR_EXPORT QCoro::Task<QVariant> openDialog(QObject *context, QString typeName, QVariantMap properties);

} // namespace screens
