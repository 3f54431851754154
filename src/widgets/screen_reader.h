#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

// What the views tell a screen reader beyond what it finds by itself in the accessible tree.
class QUILLMAR_EXPORT ScreenReader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenReader(QObject *parent = nullptr) : QObject(parent) {}

    // A notice (an item with the notification role, named by its message) has new words while it
    // is on screen. A reader speaks a notice when it appears, and the toolkit tells it only then:
    // a message that replaces one still shown would go unsaid. Nothing is told of a notice out of
    // sight, which the toolkit announces itself as it comes into view.
    Q_INVOKABLE static void announce(QQuickItem *notice);
};
