#pragma once

#include "channel_value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar::engine {

struct MethodCall {
    std::string method;
    ChannelValue arguments;
};

// What a method call came back with. An empty answer (nobody handled the call) is NotImplemented.
struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    ChannelValue value; // Success: the result; Error: the details
    std::string errorCode;
    std::string errorMessage;

    static MethodResult success(ChannelValue value);
    static MethodResult error(std::string code, std::string message, ChannelValue details = {});
    static MethodResult notImplemented();
};

// The binary form of method calls and their answers on a channel. Every number is little-endian;
// malformed input decodes to nothing instead of being trusted.
class MethodCodec {
public:
    using Bytes = std::vector<std::uint8_t>;

    static Bytes encodeValue(const ChannelValue &value);
    static std::optional<ChannelValue> decodeValue(const std::uint8_t *data, std::size_t size);

    static Bytes encodeMethodCall(const MethodCall &call);
    static std::optional<MethodCall> decodeMethodCall(const std::uint8_t *data, std::size_t size);

    // NotImplemented encodes as no bytes at all.
    static Bytes encodeResult(const MethodResult &result);
    // No bytes give NotImplemented; bytes that are no valid answer give the error
    // "malformed_answer".
    static MethodResult decodeResult(const std::uint8_t *data, std::size_t size);
};

} // namespace quillmar::engine
