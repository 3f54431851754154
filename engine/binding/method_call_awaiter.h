#pragma once

#include "module_binding.h"

#include <coroutine>
#include <memory>
#include <string>
#include <utility>

namespace quillmar::engine {

// co_await MethodCallAwaiter(channel, call) gives the MethodResult of a call to a plug-in, for
// the module's coroutines.
class MethodCallAwaiter {
public:
    MethodCallAwaiter(std::string channel, MethodCall call)
        : m_channel(std::move(channel)), m_call(std::move(call)), m_state(std::make_shared<State>())
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> caller)
    {
        std::shared_ptr<State> state = m_state;
        ModuleBinding::invokeMethod(m_channel, m_call, [state](MethodResult result) {
            state->result = std::move(result);
            state->done = true;
            if (state->caller)
                std::exchange(state->caller, {}).resume();
        });
        // An answer that came at once needs no suspension.
        if (state->done)
            return false;
        state->caller = caller;
        return true;
    }

    MethodResult await_resume() { return std::move(m_state->result); }

private:
    struct State {
        bool done = false;
        MethodResult result;
        std::coroutine_handle<> caller;
    };

    std::string m_channel;
    MethodCall m_call;
    std::shared_ptr<State> m_state;
};

} // namespace quillmar::engine
