/*
 * Registers the push channel with a function that answers every method call as not implemented.
 */
#include "push_core_plugin.h"

#include "common/plugin_channel.h"

using quillmar::engine::MethodCall;
using quillmar::engine::MethodResult;

namespace {

MethodResult answerNothing(const MethodCall &)
{
    return MethodResult::notImplemented();
}

} // namespace

extern "C" void QmPushCorePluginRegister(QmPluginRegistrarRef registrar)
{
    quillmar::plugins::setMethodFunction(registrar, QM_PUSH_CORE_CHANNEL, &answerNothing);
}
