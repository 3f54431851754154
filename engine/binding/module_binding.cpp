/*
 * Holds the one process-wide state of the module side: the context copied from the engine, and the
 * method handlers it registered on each channel. initialize() must succeed before calls or
 * handlers do anything. invokeMethod() encodes a MethodCall and hands it to the context's
 * messenger table with a heap-allocated ResultHandler as user data; onReply takes that handler
 * back, runs it once with the decoded answer and frees it. setMethodHandler() keeps each handler
 * in the map so the pointer given to set_handler stays valid, and onMessage decodes each incoming
 * call, runs that handler and returns its encoded result through send_response.
 */
#include "module_binding.h"

#include <map>
#include <memory>
#include <utility>

namespace quillmar::engine {

namespace {

// handlers owns every registered MethodHandler; the messenger holds only a raw pointer into each
// unique_ptr, so an entry must outlive its registration.
struct Binding {
    bool initialized = false;
    QmModuleContext context{};
    std::map<std::string, std::unique_ptr<ModuleBinding::MethodHandler>> handlers;
};

Binding &binding()
{
    // Created on first use and shared by every call in the module.
    static Binding instance;
    return instance;
}

void onReply(const uint8_t *data, size_t size, void *userData)
{
    // userData is the ResultHandler allocated in invokeMethod; this unique_ptr frees it once it
    // has run. An empty answer (no handler, or shutdown) decodes to NotImplemented.
    std::unique_ptr<ModuleBinding::ResultHandler> done(static_cast<ModuleBinding::ResultHandler *>(userData));
    (*done)(MethodCodec::decodeResult(data, size));
}

void onMessage(const char *, const uint8_t *data, size_t size, QmModuleResponseRef response, void *userData)
{
    const auto &handler = *static_cast<ModuleBinding::MethodHandler *>(userData);
    const std::optional<MethodCall> call = MethodCodec::decodeMethodCall(data, size);
    // A call that cannot be decoded still gets a response, the error "malformed_call", so the
    // sender's reply runs.
    const MethodResult result =
        call ? handler(*call) : MethodResult::error("malformed_call", "The method call could not be read.");
    const MethodCodec::Bytes answer = MethodCodec::encodeResult(result);
    const QmModuleMessenger &messenger = binding().context.messenger;
    // A NotImplemented result encodes as no bytes, which the sender sees as nobody having
    // answered.
    messenger.send_response(messenger.self, response, answer.data(), answer.size());
}

} // namespace

bool ModuleBinding::initialize(const QmModuleContext *context)
{
    // The other methods call these three table functions without checking them, so a table missing
    // any of them is refused.
    if (!context || context->abi_version != QM_MODULE_ABI_VERSION || !context->messenger.send ||
        !context->messenger.set_handler || !context->messenger.send_response)
        return false;
    // Reset runs before the copy, so handlers registered through an earlier context are removed
    // through that context's table.
    reset();
    binding().context = *context;
    binding().initialized = true;
    return true;
}

void ModuleBinding::reset()
{
    Binding &state = binding();
    // Only an initialized context has function pointers to call; after reset it is all null.
    if (state.initialized) {
        for (const auto &[channel, handler] : state.handlers)
            state.context.messenger.set_handler(state.context.messenger.self, channel.c_str(), nullptr, nullptr);
    }
    state.handlers.clear();
    state.context = QmModuleContext{};
    state.initialized = false;
}

bool ModuleBinding::isInitialized()
{
    return binding().initialized;
}

std::vector<std::string> ModuleBinding::arguments()
{
    const QmModuleContext &context = binding().context;
    std::vector<std::string> result;
    for (int i = 0; i < context.argc; ++i)
        result.emplace_back(context.argv[i] ? context.argv[i] : "");
    return result;
}

std::string ModuleBinding::assetsPath()
{
    const char *path = binding().context.assets_path;
    return path ? path : "";
}

QQuickWindow *ModuleBinding::window()
{
    // The context carries the window untyped; before initialize it is null.
    return static_cast<QQuickWindow *>(binding().context.window);
}

QQmlEngine *ModuleBinding::qmlEngine()
{
    return static_cast<QQmlEngine *>(binding().context.qml_engine);
}

void ModuleBinding::invokeMethod(const std::string &channel, const MethodCall &call, ResultHandler done)
{
    if (!done)
        done = [](MethodResult) {};
    if (!isInitialized()) {
        // Before initialize the answer comes at once, before invokeMethod returns.
        done(MethodResult::notImplemented());
        return;
    }
    const MethodCodec::Bytes message = MethodCodec::encodeMethodCall(call);
    const QmModuleMessenger &messenger = binding().context.messenger;
    // Ownership of the new ResultHandler passes to onReply.
    messenger.send(messenger.self, channel.c_str(), message.data(), message.size(), &onReply,
                   new ResultHandler(std::move(done)));
}

void ModuleBinding::setMethodHandler(const std::string &channel, MethodHandler handler)
{
    Binding &state = binding();
    if (!state.initialized)
        return;
    const QmModuleMessenger &messenger = state.context.messenger;
    if (!handler) {
        // Unregistering before erasing keeps the messenger from ever pointing at a freed handler.
        messenger.set_handler(messenger.self, channel.c_str(), nullptr, nullptr);
        state.handlers.erase(channel);
        return;
    }
    auto stored = std::make_unique<MethodHandler>(std::move(handler));
    // The new handler is registered before it replaces the map entry, so an old handler is freed
    // only once the messenger points elsewhere.
    messenger.set_handler(messenger.self, channel.c_str(), &onMessage, stored.get());
    state.handlers[channel] = std::move(stored);
}

} // namespace quillmar::engine
