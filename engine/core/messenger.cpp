/*
 * Keeps all of the messenger's state in one shared State, so tasks handed to post hold only a
 * weak_ptr and do nothing once the Messenger is destroyed. send() files the sender's reply under a
 * fresh response id and posts delivery; the posted task looks up the receiving side's current
 * handler when it runs and gives it the id, which the handler later passes to respond(). respond()
 * takes the reply out of pending and posts it with the answer, while shutdown() answers everything
 * still pending with nothing, synchronously.
 */
#include "messenger.h"

#include <utility>

namespace quillmar::engine {

// handlers holds each side's own handlers, which messages from the other side reach; pending maps
// each response id to the reply of a message not yet answered.
struct Messenger::State {
    Post post;
    bool closed = false;
    // Ids start at 1, so no id becomes a null handle through toHandle.
    ResponseId nextResponse = 1;
    std::map<std::string, Handler> handlers[2];
    std::map<ResponseId, Reply> pending;
};

namespace {

int index(Messenger::Side side)
{
    return side == Messenger::Side::Platform ? 0 : 1;
}

Messenger::Side other(Messenger::Side side)
{
    return side == Messenger::Side::Platform ? Messenger::Side::Module : Messenger::Side::Platform;
}

} // namespace

Messenger::Messenger(Post post) : m_state(std::make_shared<State>())
{
    m_state->post = std::move(post);
}

Messenger::~Messenger()
{
    shutdown();
}

void Messenger::setHandler(Side side, const std::string &channel, Handler handler)
{
    if (m_state->closed)
        return;
    auto &handlers = m_state->handlers[index(side)];
    if (handler)
        handlers[channel] = std::move(handler);
    else
        handlers.erase(channel);
}

void Messenger::send(Side from, const std::string &channel, Bytes message, Reply reply)
{
    std::weak_ptr<State> weak = m_state;
    // Messages from one side are delivered to the handlers of the other side.
    const auto &handlers = m_state->handlers[index(other(from))];
    const auto found = handlers.find(channel);
    // A closed messenger or a channel with no handler still answers the reply, with hasAnswer
    // false and only after send() has returned; nothing is filed in pending.
    if (m_state->closed || found == handlers.end()) {
        if (reply) {
            m_state->post([weak, reply = std::move(reply)] {
                if (!weak.expired())
                    reply(false, {});
            });
        }
        return;
    }
    const ResponseId id = m_state->nextResponse++;
    m_state->pending.emplace(id, std::move(reply));
    // The message moves into the task; the channel is copied, since the caller's string may be
    // gone by the time the task runs.
    m_state->post([weak, side = other(from), channel, message = std::move(message), id] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->closed)
            return;
        // The handler may have been replaced or removed since the message was sent.
        const auto &current = state->handlers[index(side)];
        const auto handler = current.find(channel);
        if (handler == current.end()) {
            const auto entry = state->pending.find(id);
            if (entry != state->pending.end()) {
                Reply pendingReply = std::move(entry->second);
                state->pending.erase(entry);
                if (pendingReply)
                    pendingReply(false, {});
            }
            return;
        }
        // A copy: the handler may replace itself while it runs.
        Handler run = handler->second;
        run(channel, message, id);
    });
}

bool Messenger::respond(ResponseId response, Bytes answer)
{
    const auto entry = m_state->pending.find(response);
    if (entry == m_state->pending.end())
        return false;
    // Moved out and erased before posting, so a second respond() for the same id returns false.
    Reply reply = std::move(entry->second);
    m_state->pending.erase(entry);
    if (reply) {
        std::weak_ptr<State> weak = m_state;
        m_state->post([weak, reply = std::move(reply), answer = std::move(answer)] {
            if (!weak.expired())
                reply(!answer.empty(), answer);
        });
    }
    return true;
}

void Messenger::shutdown()
{
    if (m_state->closed)
        return;
    m_state->closed = true;
    m_state->handlers[0].clear();
    m_state->handlers[1].clear();
    // Taken into a local before running, so a reply that calls back into the messenger finds
    // pending empty instead of changing the map being iterated.
    std::map<ResponseId, Reply> pending = std::move(m_state->pending);
    // A moved-from map is only in a valid state, not guaranteed empty, so it is cleared
    // explicitly.
    m_state->pending.clear();
    // Synchronously: after shutdown nothing of the engine may be left to run them.
    for (auto &[id, reply] : pending) {
        if (reply)
            reply(false, {});
    }
}

std::size_t Messenger::pendingCount() const
{
    return m_state->pending.size();
}

} // namespace quillmar::engine
