/*
 * Finds a map member by a linear scan in insertion order, returning the first entry whose key
 * matches.
 */
#include "channel_value.h"

namespace quillmar::engine {

const ChannelValue *ChannelValue::member(const std::string &key) const
{
    const Map *map = as<Map>();
    if (!map)
        return nullptr;
    for (const auto &[name, value] : *map) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

} // namespace quillmar::engine
