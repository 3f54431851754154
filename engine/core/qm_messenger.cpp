/*
 * Adapts the module's messenger function table to the Messenger core: moduleTable() puts this
 * QmMessenger in the table's self slot, and each function casts it back and acts for the module
 * side. A null channel becomes the empty channel name and null data an empty message. A reply with
 * no answer is passed on as data NULL and size 0, and the response id travels as an opaque
 * QmModuleResponseRef.
 */
#include "qm_messenger.h"

#include "response_handle.h"

#include <utility>

using quillmar::engine::Messenger;

namespace {

void moduleSend(void *self, const char *channel, const uint8_t *data, size_t size, QmModuleReply reply, void *userData)
{
    auto *messenger = static_cast<QmMessenger *>(self);
    Messenger::Bytes message(data, data + (data ? size : 0));
    Messenger::Reply onReply;
    if (reply) {
        onReply = [reply, userData](bool hasAnswer, const Messenger::Bytes &answer) {
            reply(hasAnswer ? answer.data() : nullptr, hasAnswer ? answer.size() : 0, userData);
        };
    }
    messenger->core.send(Messenger::Side::Module, channel ? channel : "", std::move(message), std::move(onReply));
}

void moduleSetHandler(void *self, const char *channel, QmModuleMessageHandler handler, void *userData)
{
    auto *messenger = static_cast<QmMessenger *>(self);
    Messenger::Handler onMessage;
    if (handler) {
        onMessage =
            [handler, userData](const std::string &name, const Messenger::Bytes &message, Messenger::ResponseId id) {
            handler(name.c_str(), message.data(), message.size(), quillmar::engine::toHandle<QmModuleResponseRef>(id),
                    userData);
        };
    }
    messenger->core.setHandler(Messenger::Side::Module, channel ? channel : "", std::move(onMessage));
}

void moduleSendResponse(void *self, QmModuleResponseRef response, const uint8_t *data, size_t size)
{
    auto *messenger = static_cast<QmMessenger *>(self);
    // The result of respond() is dropped, so an unknown or already answered response is ignored.
    messenger->core.respond(quillmar::engine::fromHandle(response), Messenger::Bytes(data, data + (data ? size : 0)));
}

} // namespace

QmMessenger::QmMessenger(Messenger::Post post) : core(std::move(post)) {}

QmModuleMessenger QmMessenger::moduleTable()
{
    // self is this, so the table works only while this QmMessenger lives.
    return QmModuleMessenger{this, &moduleSend, &moduleSetHandler, &moduleSendResponse};
}
