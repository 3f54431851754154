#pragma once

#include <utility>

namespace screens {

// Stores a property's new value; true when it differs from the old one, so that the setter
// notifies only on a real change (QML bindings would otherwise re-evaluate on every write).
template <typename T, typename U> bool assignChanged(T &member, U &&value)
{
    if (member == value)
        return false;
    member = std::forward<U>(value);
    return true;
}

} // namespace screens
