#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillmar::engine {

// A value carried on a method channel: null, bool, integer, double, UTF-8 text, list, or map
// with text keys (kept in insertion order).
class ChannelValue {
public:
    using List = std::vector<ChannelValue>;
    using Map = std::vector<std::pair<std::string, ChannelValue>>;

    ChannelValue() = default;
    ChannelValue(bool value) : m_value(value) {}
    ChannelValue(int value) : m_value(static_cast<std::int64_t>(value)) {}
    ChannelValue(std::int64_t value) : m_value(value) {}
    ChannelValue(double value) : m_value(value) {}
    ChannelValue(const char *value) : m_value(std::string(value)) {}
    ChannelValue(std::string value) : m_value(std::move(value)) {}
    ChannelValue(List value) : m_value(std::move(value)) {}
    ChannelValue(Map value) : m_value(std::move(value)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    template <typename T> bool is() const { return std::holds_alternative<T>(m_value); }
    template <typename T> const T *as() const { return std::get_if<T>(&m_value); }

    // The member of a map, or nullptr when this is no map or has no such key.
    const ChannelValue *member(const std::string &key) const;

    bool operator==(const ChannelValue &other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Map> m_value;
};

} // namespace quillmar::engine
