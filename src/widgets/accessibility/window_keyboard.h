#pragma once

#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QKeyEvent;
class QQuickItem;
class QQuickWindow;

// What a keyboard-only user needs of one window whatever screen it shows: Enter and Return press
// the focused button as Space does; Tab and Shift+Tab leave a multi-line field instead of typing a
// tab; a control reached by the keyboard is scrolled into view; and while the keyboard is in use,
// when the focused control goes away (a dialog or a menu closed, a page left, a screen replaced)
// the focus goes back to the control shown that had it last, or else to the first control shown,
// never nowhere; a dialog or menu that opens takes it to its first control.
class QUILLMAR_EXPORT WindowKeyboard : public QObject {
    Q_OBJECT

public:
    // Made once per window, owned by it.
    static WindowKeyboard *of(QQuickWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowKeyboard(QQuickWindow *window);

    bool pressesLikeSpace(QKeyEvent *event);
    bool leavesMultiLineField(QKeyEvent *event);
    void focusChanged();
    void placeLostFocus();
    void remember(QQuickItem *item);

    QQuickWindow *m_window;
    // The controls that had the focus, the latest last, to go back to.
    QList<QPointer<QQuickItem>> m_history;
    // The item that Return is pressing, so that its release reaches it as Space's would.
    QPointer<QQuickItem> m_returnTarget;
    bool m_keyboardDriven = false;
    bool m_placing = false;
    bool m_windowLeaving = false;
};
