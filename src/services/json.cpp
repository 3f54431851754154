#include "services/json.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace json {
namespace {

// Builds an ordered_json without the quadratic member look-up of ordered_map::emplace: a hostile
// object with hundreds of thousands of members would otherwise stall the UI thread.
class OrderedBuilder : public nlohmann::json_sax<Json> {
public:
    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool value) override { return put(Json(value)); }
    bool number_integer(number_integer_t value) override { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t &) override { return put(Json(value)); }
    bool string(string_t &value) override { return put(Json(std::move(value))); }
    bool binary(binary_t &) override { return false; }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t &value) override
    {
        m_stack.back().pendingKey = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        m_failed = true;
        return false;
    }

    std::optional<Json> result()
    {
        if (m_failed || !m_root || !m_stack.empty())
            return std::nullopt;
        return std::move(*m_root);
    }

private:
    struct Frame {
        Json value;
        std::string pendingKey;
        std::unordered_map<std::string, std::size_t> index; // member name -> position, for large objects
    };

    bool open(Json container)
    {
        if (static_cast<int>(m_stack.size()) >= kMaxDepth) {
            m_failed = true;
            return false;
        }
        m_stack.push_back(Frame{std::move(container), {}, {}});
        return true;
    }

    bool close()
    {
        Json done = std::move(m_stack.back().value);
        m_stack.pop_back();
        return put(std::move(done));
    }

    bool put(Json value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return true;
        }
        Frame &top = m_stack.back();
        if (top.value.is_array()) {
            top.value.get_ref<Json::array_t &>().push_back(std::move(value));
            return true;
        }
        auto &members = top.value.get_ref<Json::object_t &>();
        // A later member of the same name replaces the value and keeps the first one's place.
        if (members.size() < kLinearMembers) {
            for (auto &member : members) {
                if (member.first == top.pendingKey) {
                    member.second = std::move(value);
                    return true;
                }
            }
            makeRoom(members);
            members.push_back({std::move(top.pendingKey), std::move(value)});
            return true;
        }
        if (top.index.empty()) {
            for (std::size_t i = 0; i < members.size(); ++i)
                top.index.emplace((members.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
        }
        auto [it, inserted] = top.index.try_emplace(top.pendingKey, members.size());
        if (inserted) {
            makeRoom(members);
            members.push_back({std::move(top.pendingKey), std::move(value)});
        } else
            (members.begin() + static_cast<std::ptrdiff_t>(it->second))->second = std::move(value);
        return true;
    }

    // A member's name is const, so a growing object's own reallocation copies every member, each
    // value with its whole subtree, at every doubling. Grown here, the values are moved and only
    // the names copied.
    static void makeRoom(Json::object_t &members)
    {
        if (members.size() < members.capacity())
            return;
        Json::object_t grown;
        grown.reserve(std::max<std::size_t>(4, 2 * members.size()));
        for (auto &member : members)
            grown.emplace_back(member.first, std::move(member.second));
        members.swap(grown);
    }

    // Below this many members a scan is cheaper than an index, and the answers of the API are
    // nearly all such small objects; a larger object gets its index once.
    static constexpr std::size_t kLinearMembers = 16;

    std::vector<Frame> m_stack;
    std::optional<Json> m_root;
    bool m_failed = false;
};

} // namespace

std::optional<Json> parse(const QByteArray &bytes)
{
    OrderedBuilder builder;
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.constData());
    // The lexer rejects invalid UTF-8 inside strings, and every byte outside strings must be ASCII
    // structure, so this is a strict UTF-8 reading of the whole text.
    const bool ok = Json::sax_parse(begin, begin + bytes.size(), &builder, nlohmann::detail::input_format_t::json,
                                    /*strict=*/true);
    if (!ok)
        return std::nullopt;
    return builder.result();
}

QByteArray dump(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

Json asObject(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

Json asObject(Json &&value)
{
    return value.is_object() ? std::move(value) : Json::object();
}

std::optional<QString> stringMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get_ref<const std::string &>());
}

QString scalarText(const Json &value)
{
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    return toQString(value.dump());
}

QString toQString(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toStd(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

} // namespace json
