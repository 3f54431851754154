#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

class QQmlComponent;
class QQmlEngine;

namespace screens {

// The component of the module's type, compiled once per engine; null when the module lacks it,
// quietly, so that a screen can name another that a later build adds.
QUILLMAR_EXPORT QQmlComponent *componentFor(QQmlEngine *engine, const QString &typeName);

} // namespace screens
