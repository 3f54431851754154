#pragma once

#include "qm_engine.h"

#include <memory>
#include <QtCore/QPointer>

class QEvent;
class QQmlEngine;
class QQuickWindow;
class QWindow;

// The view: the window the module renders into, embedded by the host as a child window.
struct QmView {
    QPointer<QQuickWindow> window;
};

// Owns the engine, the QML engine and the view. Destroying it shuts the module down.
struct QmViewController {
    // Nullptr, with the reason in *error, when the view cannot be created or the module does not
    // start; the engine is destroyed then.
    static std::unique_ptr<QmViewController> create(int width, int height, std::unique_ptr<QmEngine> engine,
                                                    QString *error);
    ~QmViewController();

    QmEngine *engine() { return m_engine.get(); }
    QmView *view() { return &m_view; }
    void forceRedraw();
    bool handleTopLevelEvent(QWindow *window, QEvent *event);

private:
    QmViewController() = default;

    std::unique_ptr<QmEngine> m_engine;
    std::unique_ptr<QQmlEngine> m_qmlEngine;
    QmView m_view;
    bool m_awaitingFrame = false;
};
