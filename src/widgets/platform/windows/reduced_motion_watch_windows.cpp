// The watch needs the application's event loop, so it lives apart from the reading, which the
// Qt-free Windows checks link on their own.
#include "widgets/platform/reduced_motion.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

#include <windows.h>

namespace {

void (*watcher)() = nullptr;

// Windows broadcasts a change of the animation setting to top-level windows as WM_SETTINGCHANGE
// with the parameter that set it; the application's windows pass it through this filter.
class SettingChangeFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG" || !message)
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SETTINGCHANGE && msg->wParam == SPI_SETCLIENTAREAANIMATION && watcher)
            watcher();
        return false;
    }
};

} // namespace

void watchPlatformAnimations(void (*changed)())
{
    watcher = changed;
    static bool installed = false;
    QCoreApplication *application = QCoreApplication::instance();
    if (installed || !application)
        return;
    installed = true;
    // Lives as long as the process, like the application object it is installed on.
    static SettingChangeFilter filter;
    application->installNativeEventFilter(&filter);
}
