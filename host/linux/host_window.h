#pragma once

#include <QtCore/QPointer>
#include <QtGui/QWindow>

// The host's top-level window: created hidden at a logical position and size, holds one content
// window that always fills it and gets every key typed into this one, and ends the event loop when
// it is closed and quit-on-close is set.
//
// Screen readers reach an application through its top-level windows only, and a plain window has
// no accessible side of its own: the host window answers for its content, which carries the
// host's title as its name. So the content's whole tree hangs under the application, as if the
// content were the top-level window. The Windows host gets the same through its window procedure:
// accessibility requests to the top-level window reach the engine's top-level hook first.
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
    // The content's accessible root; none while there is no content.
    QAccessibleInterface *accessibleRoot() const override;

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
    void nameContent();
    bool forwardsToContent(QEvent *event);

    bool m_quitOnClose = false;
    QPointer<QWindow> m_content;
};
