#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillmar::engine {

// Routes binary messages on named channels between the two sides of an engine: the platform
// (plug-ins) and the module. A message goes to the handler the other side set on its channel;
// the answer comes back to the sender's reply. Delivery always goes through the injected post
// function, so a sender never sees its reply before send() has returned.
class Messenger {
public:
    enum class Side { Platform, Module };
    using Bytes = std::vector<std::uint8_t>;
    using ResponseId = std::uint64_t;
    // hasAnswer is false when nobody answered.
    using Reply = std::function<void(bool hasAnswer, const Bytes &answer)>;
    using Handler = std::function<void(const std::string &channel, const Bytes &message, ResponseId response)>;
    using Post = std::function<void(std::function<void()>)>;

    explicit Messenger(Post post);
    ~Messenger();
    Messenger(const Messenger &) = delete;
    Messenger &operator=(const Messenger &) = delete;

    // An empty handler removes the channel's handler of that side.
    void setHandler(Side side, const std::string &channel, Handler handler);
    void send(Side from, const std::string &channel, Bytes message, Reply reply);
    // False when the response is unknown or was answered already.
    bool respond(ResponseId response, Bytes answer);
    // Answers every pending message with nothing and drops every handler; later sends are
    // answered with nothing.
    void shutdown();

    std::size_t pendingCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quillmar::engine
