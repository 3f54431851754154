#include "host_window.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QResizeEvent>

HostWindow::HostWindow()
{
    connect(this, &QWindow::windowTitleChanged, this, &HostWindow::nameContent);
}

HostWindow::~HostWindow() = default;

bool HostWindow::create(const QString &title, const QPoint &origin, const QSize &size)
{
    destroyWindow();
    setTitle(title);
    // Qt's coordinates are logical already; the platform applies the screen's scale.
    setGeometry(QRect(origin, size));
    QWindow::create();
    if (!handle())
        return false;
    return onCreate();
}

void HostWindow::destroyWindow()
{
    onDestroy();
    m_content = nullptr;
    if (handle())
        QWindow::destroy();
}

void HostWindow::setContentWindow(QWindow *content)
{
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    nameContent();
    fillWithContent();
    content->setVisible(true);
    if (isVisible())
        content->requestActivate();
}

bool HostWindow::show()
{
    const bool wasVisible = isVisible();
    QWindow::show();
    if (m_content)
        m_content->requestActivate();
    return wasVisible;
}

bool HostWindow::event(QEvent *event)
{
    if (preHandleEvent(event))
        return true;
    if (forwardsToContent(event))
        return true;
    if (event->type() != QEvent::Close)
        return QWindow::event(event);
    const bool handled = QWindow::event(event);
    if (event->isAccepted()) {
        destroyWindow();
        if (m_quitOnClose)
            QCoreApplication::exit(0);
    }
    return handled;
}

bool HostWindow::forwardsToContent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
        break;
    default:
        return false;
    }
    // The window system gives the keyboard to this window until the content asks for it, and
    // again whenever the user comes back to it: what is typed meanwhile goes where the content's
    // focus is, as it would once the content has the keyboard.
    if (!m_content)
        return false;
    QCoreApplication::sendEvent(m_content, event);
    return true;
}

void HostWindow::resizeEvent(QResizeEvent *event)
{
    QWindow::resizeEvent(event);
    fillWithContent();
}

void HostWindow::focusInEvent(QFocusEvent *event)
{
    QWindow::focusInEvent(event);
    if (m_content)
        m_content->requestActivate();
}

QAccessibleInterface *HostWindow::accessibleRoot() const
{
    return m_content ? m_content->accessibleRoot() : nullptr;
}

void HostWindow::nameContent()
{
    if (m_content)
        m_content->setTitle(title());
}

void HostWindow::fillWithContent()
{
    if (m_content)
        m_content->setGeometry(0, 0, width(), height());
}
