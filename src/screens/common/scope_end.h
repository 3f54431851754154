#pragma once

#include <functional>
#include <utility>

namespace screens {

// Runs `end` however the scope is left, a failure that escapes included, so that a loading or
// saving flag never stays set after the work it covers.
class ScopeEnd {
public:
    explicit ScopeEnd(std::function<void()> end) : m_end(std::move(end)) {}
    ScopeEnd(const ScopeEnd &) = delete;
    ScopeEnd &operator=(const ScopeEnd &) = delete;
    ~ScopeEnd() { m_end(); }

private:
    std::function<void()> m_end;
};

} // namespace screens
