#pragma once

#include "messenger.h"

#include <cstdint>

namespace quillmar::engine {

// A pending answer travels through the C interfaces as an opaque pointer whose value is the
// messenger's response id; nothing ever dereferences it.
template <typename Handle> Handle toHandle(Messenger::ResponseId id)
{
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(id));
}

template <typename Handle> Messenger::ResponseId fromHandle(Handle handle)
{
    return static_cast<Messenger::ResponseId>(reinterpret_cast<std::uintptr_t>(handle));
}

} // namespace quillmar::engine
