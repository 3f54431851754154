#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// Layout breakpoints are "at least" tests in logical pixels: a layout switches when the width
// reaches the value.
class QUILLMAR_EXPORT Breakpoints : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Breakpoints(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static bool reached(double width, double breakpoint) { return width >= breakpoint; }
};
