#include "qm_view_controller.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QKeyEvent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

std::unique_ptr<QmViewController> QmViewController::create(int width, int height, std::unique_ptr<QmEngine> engine,
                                                           QString *error)
{
    if (!engine) {
        *error = QStringLiteral("no engine");
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        *error = QStringLiteral("invalid view size %1 x %2").arg(width).arg(height);
        return nullptr;
    }
    std::unique_ptr<QmViewController> controller(new QmViewController());
    controller->m_engine = std::move(engine);
    controller->m_qmlEngine = std::make_unique<QQmlEngine>();
    auto *window = new QQuickWindow();
    controller->m_view.window = window;

    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    window->resize(qMax(1, qRound(width / ratio)), qMax(1, qRound(height / ratio)));
    window->create();
    if (!window->handle()) {
        *error = QStringLiteral("the view's window cannot be created");
        return nullptr;
    }
    controller->m_qmlEngine->setIncubationController(window->incubationController());

    QmViewController *self = controller.get();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [self] {
        self->m_awaitingFrame = false;
        self->m_engine->frameReady();
        },
        Qt::QueuedConnection);

    controller->m_engine->setView(&controller->m_view);
    if (!controller->m_engine->startModule(controller->m_qmlEngine.get(), window, error))
        return nullptr;
    return controller;
}

QmViewController::~QmViewController()
{
    if (m_engine) {
        m_engine->setView(nullptr);
        m_engine->shutdown();
    }
    // The host may still hold the view as its child: take it back before it goes.
    if (QQuickWindow *window = m_view.window) {
        window->setParent(nullptr);
        delete window;
    }
    m_qmlEngine.reset();
    m_engine.reset();
}

void QmViewController::forceRedraw()
{
    QQuickWindow *window = m_view.window;
    if (!window)
        return;
    if (window->isExposed()) {
        window->update();
        return;
    }
    // A hidden view is never exposed, so no frame would ever come and a host that waits for the
    // first frame before showing its window would wait forever. Its frame is its scene as the
    // module has built it by now: the host shows the window, and the view draws that scene as
    // soon as it is exposed. Drawing it off screen first (a grab) bought nothing: it took a
    // graphics context of its own, compiled its pipelines there, rendered and read back the whole
    // scene on the UI thread, and the window still drew its first visible frame only once shown.
    if (m_awaitingFrame)
        return;
    m_awaitingFrame = true;
    QPointer<QQuickWindow> guard(window);
    QmViewController *self = this;
    QMetaObject::invokeMethod(
        window,
        [self, guard] {
        if (!guard || !self->m_awaitingFrame)
            return;
        self->m_awaitingFrame = false;
        self->m_engine->frameReady();
        },
        Qt::QueuedConnection);
}

bool QmViewController::handleTopLevelEvent(QWindow *window, QEvent *event)
{
    QQuickWindow *view = m_view.window;
    if (!view || !window || !event || window == view)
        return false;
    // Keys reach the top-level window while the view has no keyboard focus of its own; they
    // belong to the view all the same.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        event->setAccepted(false);
        QCoreApplication::sendEvent(view, event);
        return event->isAccepted();
    default:
        return false;
    }
}
