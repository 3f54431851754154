#pragma once

#include <QtGui/QWindow>

// The host's top-level window: created hidden at a logical position and size, holds one content
// window that always fills it, and ends the event loop when it is closed and quit-on-close is set.
class HostWindow : public QWindow {
public:
    HostWindow();
    ~HostWindow() override;

    // Destroys any native window it had, creates a new hidden one, then runs onCreate().
    bool create(const QString &title, const QPoint &origin, const QSize &size);
    void destroyWindow();
    void setContentWindow(QWindow *content);
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    // Returns whether the window was visible before.
    bool show();

protected:
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}
    // Sees every event of the window before the window does; true when it was handled.
    virtual bool preHandleEvent(QEvent *) { return false; }

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void fillWithContent();

    bool m_quitOnClose = false;
    QWindow *m_content = nullptr;
};
