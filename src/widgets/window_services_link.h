#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class WindowServices;

// The base of the objects QML attaches for SnackBars, Dialogs and Navigation: it stands for the
// services of its object's window, and follows that object from one window to another.
class QUILLMAR_EXPORT WindowServicesLink : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit WindowServicesLink(QObject *attachee = nullptr);

protected:
    // The services of the object's window now; null while it is in none.
    WindowServices *services() const;
    // The object QML attached this to; null once it is gone.
    QObject *attachee() const { return m_attachee; }
    // Subclasses call it once built, and it calls relinked() whenever the window changes.
    void follow();
    // Moves the subclass's connections to `current` and tells QML; `current` may be null.
    virtual void relinked(WindowServices *current);

private:
    void onWindowChanged();

    QPointer<QObject> m_attachee;
    QPointer<QQuickItem> m_item;
    QPointer<WindowServices> m_linked;
};
