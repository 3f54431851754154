#pragma once

#include "core/method_codec.h"
#include "quillmar_engine/module_abi.h"

#include <functional>
#include <string>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace quillmar::engine {

// The module's side of the engine: what the module's entry received, kept for the rest of the
// module. The entry calls initialize() first; until then (and in tests that never load the
// module through an engine) there is no platform, and every method call is answered with
// NotImplemented.
class ModuleBinding {
public:
    using ResultHandler = std::function<void(MethodResult)>;
    using MethodHandler = std::function<MethodResult(const MethodCall &)>;

    // False when the context is missing or of another ABI version.
    static bool initialize(const QmModuleContext *context);
    // Forgets the context; the module's exit calls it.
    static void reset();
    static bool isInitialized();

    static std::vector<std::string> arguments();
    static std::string assetsPath();
    static QQuickWindow *window();
    static QQmlEngine *qmlEngine();

    // Calls a method of the plug-in on the channel; done runs once, later.
    static void invokeMethod(const std::string &channel, const MethodCall &call, ResultHandler done);
    // Answers the platform's calls on the channel; an empty handler removes it.
    static void setMethodHandler(const std::string &channel, MethodHandler handler);
};

} // namespace quillmar::engine
