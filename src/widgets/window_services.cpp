#include "widgets/window_services.h"

#include "widgets/accessibility/window_keyboard.h"

#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <qcoro/qcoroqml.h>

namespace {

// Parents, then the objects whose QML declared the object: a state held in a property has no
// parent, but the screen that declared it is its context's object.
const QObject *nextOuter(const QObject *object)
{
    if (object->parent())
        return object->parent();
    const QQmlContext *context = qmlContext(object);
    const QObject *declaring = context ? context->contextObject() : nullptr;
    return declaring != object ? declaring : nullptr;
}

// Deep enough for any tree of the views; a bound, not a limit met in practice.
constexpr int kMaxDepth = 256;

QQuickItem *nearestItem(const QObject *context)
{
    int depth = 0;
    for (const QObject *object = context; object && depth < kMaxDepth; object = nextOuter(object), ++depth) {
        if (auto *item = qobject_cast<QQuickItem *>(const_cast<QObject *>(object)))
            return item;
    }
    return nullptr;
}

} // namespace

WindowServices::WindowServices(QQuickWindow *window) : QObject(window)
{
    WindowKeyboard::of(window);
}

WindowServices *WindowServices::of(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<WindowServices *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowServices(window);
}

WindowServices *WindowServices::find(const QObject *context)
{
    return of(windowOf(context));
}

QQuickWindow *WindowServices::windowOf(const QObject *context)
{
    int depth = 0;
    for (const QObject *object = context; object && depth < kMaxDepth; object = nextOuter(object), ++depth) {
        if (auto *window = qobject_cast<QQuickWindow *>(const_cast<QObject *>(object)))
            return window;
        if (const auto *item = qobject_cast<const QQuickItem *>(object); item && item->window())
            return item->window();
    }
    return nullptr;
}

WindowServicesLink::WindowServicesLink(QObject *attachee) : QObject(attachee), m_attachee(attachee)
{
    // The attached objects' functions hand QML the tasks of pushes and dialogs.
    static const bool registered = [] {
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(registered);
}

WindowServices *WindowServicesLink::services() const
{
    return WindowServices::find(m_attachee);
}

void WindowServicesLink::follow()
{
    m_item = nearestItem(m_attachee);
    if (m_item)
        connect(m_item, &QQuickItem::windowChanged, this, &WindowServicesLink::onWindowChanged);
    m_linked = services();
    relinked(m_linked);
}

void WindowServicesLink::relinked(WindowServices *) {}

void WindowServicesLink::onWindowChanged()
{
    WindowServices *current = services();
    // An item leaving its window (a page popped, a view torn down) is not drawn any more: its
    // bindings keep what they showed rather than re-run on an object being destroyed.
    if (!current || current == m_linked)
        return;
    m_linked = current;
    relinked(current);
}
