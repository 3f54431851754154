#pragma once

#include "quillmar_export.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/navigation/navigation.h"
#include "widgets/snack_bars/snack_bars.h"
#include "widgets/window_services_link.h"

#include <QtCore/QObject>

class QQuickWindow;

// The snack bar, the dialog stack and the page stack of one window. The window owns them (they
// are its child, made on the first ask), so two windows never share a message, a dialog or a page.
class QUILLMAR_EXPORT WindowServices : public QObject {
    Q_OBJECT

public:
    static WindowServices *of(QQuickWindow *window);
    // The services of the window that `context` is shown in; null when it is in none.
    static WindowServices *find(const QObject *context);
    // The window of the nearest item among `context`, its parents and the QML objects that declared
    // it: a C++ state declared inside a screen reaches the screen's window.
    static QQuickWindow *windowOf(const QObject *context);

    SnackBars &snackBars() { return m_snackBars; }
    Dialogs &dialogs() { return m_dialogs; }
    Navigation &navigation() { return m_navigation; }

private:
    explicit WindowServices(QQuickWindow *window);

    SnackBars m_snackBars;
    Dialogs m_dialogs;
    Navigation m_navigation;
};
