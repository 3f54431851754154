#pragma once

// Answers the method calls of one channel with a plain function: decodes the call, runs it and
// sends back its encoded result. Header-only so that every plug-in library carries its own copy
// and exports nothing but its registration function.

#include "core/method_codec.h"
#include "quillmar_engine/embedder.h"

namespace quillmar::plugins {

using MethodFunction = engine::MethodResult (*)(const engine::MethodCall &call);

inline void answerMethodCall(QmMessengerRef messenger, const char *, const uint8_t *data, size_t size,
                             QmMessageResponseRef response, void *userData)
{
    const auto function = reinterpret_cast<MethodFunction>(userData);
    const std::optional<engine::MethodCall> call = engine::MethodCodec::decodeMethodCall(data, size);
    const engine::MethodResult result =
        call ? function(*call) : engine::MethodResult::error("malformed_call", "The method call could not be read.");
    const engine::MethodCodec::Bytes answer = engine::MethodCodec::encodeResult(result);
    QmMessengerSendResponse(messenger, response, answer.data(), answer.size());
}

inline void setMethodFunction(QmPluginRegistrarRef registrar, const char *channel, MethodFunction function)
{
    QmMessengerSetHandler(QmPluginRegistrarGetMessenger(registrar), channel, &answerMethodCall,
                          reinterpret_cast<void *>(function));
}

} // namespace quillmar::plugins
