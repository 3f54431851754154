// The messenger and registrar functions of the embedding interface. They do not depend on how an
// engine renders, so every engine library compiles this file into itself.
#include "qm_messenger.h"
#include "qm_plugin_registrar.h"
#include "quillmar_engine/embedder.h"
#include "response_handle.h"

#include <utility>

using quillmar::engine::Messenger;

extern "C" {

// Sends from the platform side, so the module's handler on the channel receives it. False only for
// a null messenger or channel; a channel without a handler still returns true and the reply later
// gets NULL.
QM_ENGINE_EXPORT bool QmMessengerSend(QmMessengerRef messenger, const char *channel, const uint8_t *data, size_t size,
                                      QmBinaryReply reply, void *user_data)
{
    if (!messenger || !channel)
        return false;
    Messenger::Reply onReply;
    if (reply) {
        onReply = [reply, user_data](bool hasAnswer, const Messenger::Bytes &answer) {
            // No answer becomes data NULL with size 0, as QmBinaryReply promises.
            reply(hasAnswer ? answer.data() : nullptr, hasAnswer ? answer.size() : 0, user_data);
        };
    }
    // Null data gives an empty message whatever size says.
    messenger->core.send(Messenger::Side::Platform, channel, Messenger::Bytes(data, data + (data ? size : 0)),
                         std::move(onReply));
    return true;
}

QM_ENGINE_EXPORT void QmMessengerSetHandler(QmMessengerRef messenger, const char *channel,
                                            QmBinaryMessageHandler handler, void *user_data)
{
    if (!messenger || !channel)
        return;
    Messenger::Handler onMessage;
    if (handler) {
        // The messenger handle is captured so the handler receives it back; the response id
        // travels as an opaque QmMessageResponseRef.
        onMessage = [messenger, handler, user_data](const std::string &name, const Messenger::Bytes &message,
                                                    Messenger::ResponseId id) {
            handler(messenger, name.c_str(), message.data(), message.size(),
                    quillmar::engine::toHandle<QmMessageResponseRef>(id), user_data);
        };
    }
    messenger->core.setHandler(Messenger::Side::Platform, channel, std::move(onMessage));
}

QM_ENGINE_EXPORT void QmMessengerSendResponse(QmMessengerRef messenger, QmMessageResponseRef response,
                                              const uint8_t *data, size_t size)
{
    if (!messenger)
        return;
    // A response that is unknown or already answered is ignored; respond's false result is
    // dropped.
    messenger->core.respond(quillmar::engine::fromHandle(response), Messenger::Bytes(data, data + (data ? size : 0)));
}

QM_ENGINE_EXPORT QmMessengerRef QmPluginRegistrarGetMessenger(QmPluginRegistrarRef registrar)
{
    // A null registrar gives NULL instead of being dereferenced.
    return registrar ? registrar->messenger : nullptr;
}

QM_ENGINE_EXPORT QmViewRef QmPluginRegistrarGetView(QmPluginRegistrarRef registrar)
{
    return registrar ? registrar->view : nullptr;
}

} // extern "C"
