/*
 * Writes ChannelValue trees as a tagged little-endian byte stream and reads them back through a
 * bounds-checked Reader that rejects input running past its end, nesting too deep or leaving bytes
 * over. A method call travels as the two-item list [method, arguments]; a result as [0, value] for
 * success or [1, code, message, details] for an error, and NotImplemented as no bytes at all.
 * decodeResult() turns empty input into NotImplemented and any other unreadable answer into the
 * error "malformed_answer".
 */
#include "method_codec.h"

#include <cstring>

namespace quillmar::engine {

namespace {

// One tag byte precedes each value; a bool is carried entirely by its tag. Both sides must agree
// on these values.
enum Tag : std::uint8_t {
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kInt = 3,
    kDouble = 4,
    kString = 5,
    kList = 6,
    kMap = 7,
};

// The integer in the first item of an encoded result.
enum Envelope : std::int64_t { kSuccess = 0, kError = 1 };

// Deeper nesting than any real call needs; it bounds the recursion on hostile input.
constexpr int kMaxDepth = 64;

void putU32(MethodCodec::Bytes &out, std::uint32_t value)
{
    // Least significant byte first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putU64(MethodCodec::Bytes &out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putString(MethodCodec::Bytes &out, const std::string &text)
{
    // A 32-bit length and then the raw bytes, with no terminator: "ab" becomes 02 00 00 00 61 62.
    putU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void encode(MethodCodec::Bytes &out, const ChannelValue &value)
{
    if (const bool *flag = value.as<bool>()) {
        out.push_back(*flag ? kTrue : kFalse);
    } else if (const std::int64_t *number = value.as<std::int64_t>()) {
        out.push_back(kInt);
        // The two's-complement bit pattern is written, so -1 becomes eight bytes of FF.
        putU64(out, static_cast<std::uint64_t>(*number));
    } else if (const double *real = value.as<double>()) {
        out.push_back(kDouble);
        std::uint64_t bits = 0;
        // memcpy copies the double's bits without breaking aliasing rules; decoding reverses it
        // exactly.
        std::memcpy(&bits, real, sizeof bits);
        putU64(out, bits);
    } else if (const std::string *text = value.as<std::string>()) {
        out.push_back(kString);
        putString(out, *text);
    } else if (const ChannelValue::List *list = value.as<ChannelValue::List>()) {
        out.push_back(kList);
        putU32(out, static_cast<std::uint32_t>(list->size()));
        for (const ChannelValue &item : *list)
            encode(out, item);
    } else if (const ChannelValue::Map *map = value.as<ChannelValue::Map>()) {
        out.push_back(kMap);
        // A map is its count, then a key string and a value for each entry, in insertion order.
        putU32(out, static_cast<std::uint32_t>(map->size()));
        for (const auto &[key, item] : *map) {
            putString(out, key);
            encode(out, item);
        }
    } else {
        // Only the null alternative is left here.
        out.push_back(kNull);
    }
}

class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos == m_size; }

    bool byte(std::uint8_t &out)
    {
        // m_pos never exceeds m_size, so comparing the remainder cannot wrap the way m_pos + n
        // could.
        if (m_size - m_pos < 1)
            return false;
        out = m_data[m_pos++];
        return true;
    }

    bool u32(std::uint32_t &out)
    {
        if (m_size - m_pos < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i)
            out |= static_cast<std::uint32_t>(m_data[m_pos++]) << (8 * i);
        return true;
    }

    bool u64(std::uint64_t &out)
    {
        if (m_size - m_pos < 8)
            return false;
        out = 0;
        for (int i = 0; i < 8; ++i)
            out |= static_cast<std::uint64_t>(m_data[m_pos++]) << (8 * i);
        return true;
    }

    bool string(std::string &out)
    {
        std::uint32_t length = 0;
        // The length is checked against the bytes left before anything is copied.
        if (!u32(length) || m_size - m_pos < length)
            return false;
        out.assign(reinterpret_cast<const char *>(m_data + m_pos), length);
        m_pos += length;
        return true;
    }

    // A count of items each at least one byte long cannot exceed what is left; this keeps a
    // forged count from reserving gigabytes.
    bool count(std::uint32_t &out) { return u32(out) && out <= m_size - m_pos; }

    bool value(ChannelValue &out, int depth)
    {
        std::uint8_t tag = 0;
        // The top value has depth 0, so values at depths 0 through 64 are read and a 65th level of
        // nesting fails the whole decode.
        if (depth > kMaxDepth || !byte(tag))
            return false;
        switch (tag) {
        case kNull:
            out = ChannelValue();
            return true;
        case kFalse:
        case kTrue:
            out = ChannelValue(tag == kTrue);
            return true;
        case kInt: {
            std::uint64_t bits = 0;
            if (!u64(bits))
                return false;
            // Cast back to signed, restoring negative numbers.
            out = ChannelValue(static_cast<std::int64_t>(bits));
            return true;
        }
        case kDouble: {
            std::uint64_t bits = 0;
            if (!u64(bits))
                return false;
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            out = ChannelValue(real);
            return true;
        }
        case kString: {
            std::string text;
            if (!string(text))
                return false;
            out = ChannelValue(std::move(text));
            return true;
        }
        case kList: {
            std::uint32_t items = 0;
            if (!count(items))
                return false;
            ChannelValue::List list;
            // count() has already bounded items by the bytes left, so this reserve stays small for
            // a short input.
            list.reserve(items);
            for (std::uint32_t i = 0; i < items; ++i) {
                ChannelValue item;
                if (!value(item, depth + 1))
                    return false;
                list.push_back(std::move(item));
            }
            out = ChannelValue(std::move(list));
            return true;
        }
        case kMap: {
            std::uint32_t items = 0;
            if (!count(items))
                return false;
            ChannelValue::Map map;
            map.reserve(items);
            for (std::uint32_t i = 0; i < items; ++i) {
                std::string key;
                ChannelValue item;
                if (!string(key) || !value(item, depth + 1))
                    return false;
                // Duplicate keys are all kept; member() finds the first.
                map.emplace_back(std::move(key), std::move(item));
            }
            out = ChannelValue(std::move(map));
            return true;
        }
        default:
            // An unknown tag fails the whole decode.
            return false;
        }
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

const std::string *textAt(const ChannelValue::List &list, std::size_t index)
{
    // Null when the index is out of range or the item is not text.
    return index < list.size() ? list[index].as<std::string>() : nullptr;
}

} // namespace

MethodResult MethodResult::success(ChannelValue value)
{
    MethodResult result;
    result.kind = Kind::Success;
    result.value = std::move(value);
    return result;
}

MethodResult MethodResult::error(std::string code, std::string message, ChannelValue details)
{
    MethodResult result;
    result.kind = Kind::Error;
    result.value = std::move(details);
    result.errorCode = std::move(code);
    result.errorMessage = std::move(message);
    return result;
}

MethodResult MethodResult::notImplemented()
{
    // A default MethodResult is NotImplemented with a null value.
    return MethodResult();
}

MethodCodec::Bytes MethodCodec::encodeValue(const ChannelValue &value)
{
    Bytes out;
    encode(out, value);
    return out;
}

std::optional<ChannelValue> MethodCodec::decodeValue(const std::uint8_t *data, std::size_t size)
{
    // Null data fails even with size 0; non-null data of size 0 fails too, since no tag byte can
    // be read.
    if (!data)
        return std::nullopt;
    Reader reader(data, size);
    ChannelValue value;
    // Bytes left after the value make the whole input invalid.
    if (!reader.value(value, 0) || !reader.atEnd())
        return std::nullopt;
    return value;
}

MethodCodec::Bytes MethodCodec::encodeMethodCall(const MethodCall &call)
{
    return encodeValue(ChannelValue::List{call.method, call.arguments});
}

std::optional<MethodCall> MethodCodec::decodeMethodCall(const std::uint8_t *data, std::size_t size)
{
    const std::optional<ChannelValue> value = decodeValue(data, size);
    const ChannelValue::List *list = value ? value->as<ChannelValue::List>() : nullptr;
    // Exactly two items with text first; the arguments may be any value, null included.
    if (!list || list->size() != 2 || !textAt(*list, 0))
        return std::nullopt;
    return MethodCall{*textAt(*list, 0), (*list)[1]};
}

MethodCodec::Bytes MethodCodec::encodeResult(const MethodResult &result)
{
    switch (result.kind) {
    case MethodResult::Kind::Success:
        // success(true) encodes as 06, 02 00 00 00, then 03 with eight zero bytes, then 02:
        // fifteen bytes.
        return encodeValue(ChannelValue::List{static_cast<std::int64_t>(kSuccess), result.value});
    case MethodResult::Kind::Error:
        return encodeValue(
            ChannelValue::List{static_cast<std::int64_t>(kError), result.errorCode, result.errorMessage, result.value});
    case MethodResult::Kind::NotImplemented:
        break;
    }
    // NotImplemented gives an empty vector, which the messenger delivers as no answer.
    return {};
}

MethodResult MethodCodec::decodeResult(const std::uint8_t *data, std::size_t size)
{
    if (!data || size == 0)
        return MethodResult::notImplemented();
    const std::optional<ChannelValue> value = decodeValue(data, size);
    const ChannelValue::List *list = value ? value->as<ChannelValue::List>() : nullptr;
    const std::int64_t *envelope = list && !list->empty() ? list->front().as<std::int64_t>() : nullptr;
    // The envelope must be an integer and the length exact; a success list with a third item falls
    // through to "malformed_answer".
    if (envelope && *envelope == kSuccess && list->size() == 2)
        return MethodResult::success((*list)[1]);
    // Code and message must be text; the details may be any value.
    if (envelope && *envelope == kError && list->size() == 4 && textAt(*list, 1) && textAt(*list, 2))
        return MethodResult::error(*textAt(*list, 1), *textAt(*list, 2), (*list)[3]);
    return MethodResult::error("malformed_answer", "The answer could not be read.");
}

} // namespace quillmar::engine
