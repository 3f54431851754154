#pragma once

#include "quillmar_export.h"

#include <QtCore/QVariant>

#include <coroutine>
#include <memory>
#include <optional>

// A result that arrives later (a page popped, a dialog closed), awaited by one coroutine: a value,
// or none when what was awaited ended without one (dismiss()). The first resolve() or dismiss() wins; the waiter
// resumes on the next turn of the event loop, never inside the call that resolved it, so a page's pop finishes before
// its opener's code continues.
class QUILLMAR_EXPORT PendingResult {
public:
    PendingResult();

    void resolve(const QVariant &value) const;
    void dismiss() const;
    bool isResolved() const;

    struct State {
        bool resolved = false;
        std::optional<QVariant> value;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->resolved; }
        void await_suspend(std::coroutine_handle<> waiter) const noexcept { state->waiter = waiter; }
        std::optional<QVariant> await_resume() const { return state->value; }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

    // The JavaScript null, which QML receives for "no result".
    static QVariant null();

private:
    void settle(std::optional<QVariant> value) const;

    std::shared_ptr<State> m_state;
};
