/*
 * Hands each platform plug-in the engine's registrar for that plug-in's own key, one after
 * another, so each claims its channel on this engine.
 */
#include "register_host_plugins.h"

#include "push_core/push_core_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "url_launcher/url_launcher_plugin.h"

void RegisterHostPlugins(QmEngineRef engine)
{
    QmPushCorePluginRegister(QmEngineGetPluginRegistrar(engine, QM_PUSH_CORE_PLUGIN_KEY));
    QmSecureStoragePluginRegister(QmEngineGetPluginRegistrar(engine, QM_SECURE_STORAGE_PLUGIN_KEY));
    QmUrlLauncherPluginRegister(QmEngineGetPluginRegistrar(engine, QM_URL_LAUNCHER_PLUGIN_KEY));
}
