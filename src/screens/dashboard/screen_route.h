#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// A screen to build: its QML type in the module and its properties besides the session.
struct QUILLMAR_EXPORT ScreenRoute {
    QString typeName;
    QVariantMap properties;

    bool operator==(const ScreenRoute &other) const = default;
};
