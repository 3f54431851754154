#pragma once

#include "qm_engine.h"

#ifdef _WIN32
#include <windows.h>
#endif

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
#ifdef _WIN32
    bool handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result);
#else
    bool handleTopLevelEvent(QWindow *window, QEvent *event);
#endif

private:
    QmViewController() = default;

    std::unique_ptr<QmEngine> m_engine;
    std::unique_ptr<QQmlEngine> m_qmlEngine;
    QmView m_view;
    bool m_awaitingFrame = false;
#ifdef _WIN32
    // The hidden window the view is created in, and Qt's handle on it (see create()).
    HWND m_nursery = nullptr;
    std::unique_ptr<QWindow> m_nurseryWindow;
#endif
};
