// The application module's entry: the engine calls it once the view exists.
#include "app/app_locale.h"
#include "app/root_view.h"
#include "module_binding.h"
#include "quillmar_engine/module_abi.h"
#include "quillmar_export.h"
#include "services/detached_task.h"
#include "services/push_notification_service.h"

#include <QtCore/QCoreApplication>

namespace {

QCoro::Task<> runApplication()
{
    // Push is the only start-up work awaited before the root runs; on desktop it is immediate.
    co_await PushNotificationService::instance().initialize();
    if (!quillmar::showRootView(quillmar::engine::ModuleBinding::qmlEngine(),
                                quillmar::engine::ModuleBinding::window()))
        QCoreApplication::exit(1);
}

} // namespace

extern "C" QUILLMAR_EXPORT int quillmar_module_main(const QmModuleContext *context)
{
    if (!quillmar::engine::ModuleBinding::initialize(context))
        return 2;
    quillmar::applySupportedLocale();
    if (!quillmar::prepareViews())
        return 3;
    quillmar::startDetached(runApplication());
    return 0;
}

extern "C" QUILLMAR_EXPORT void quillmar_module_exit()
{
    quillmar::disposeRootView();
    quillmar::engine::ModuleBinding::reset();
}
