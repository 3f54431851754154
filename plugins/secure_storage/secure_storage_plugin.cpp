/*
 * Claims the secure storage channel and refuses every method call with an "unsupported" error that
 * names the method, so a call named read gets "read is not served here".
 */
#include "secure_storage_plugin.h"

#include "common/plugin_channel.h"

using quillmar::engine::MethodCall;
using quillmar::engine::MethodResult;

namespace {

MethodResult refuse(const MethodCall &call)
{
    return MethodResult::error("unsupported", "Protected storage is kept by the application module "
                                              "on this platform; " +
                                                  call.method + " is not served here.");
}

} // namespace

extern "C" QM_PLUGIN_EXPORT void QmSecureStoragePluginRegister(QmPluginRegistrarRef registrar)
{
    quillmar::plugins::setMethodFunction(registrar, QM_SECURE_STORAGE_CHANNEL, &refuse);
}
