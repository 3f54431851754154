/*
 * Reads typed members out of JSON objects with defaults, and turns JSON numbers and values into
 * display text. Each reader goes through member or json::stringMember, so a missing key or a
 * non-object source gives an empty optional or the fallback. numberText writes floats through
 * plainDecimal so that they keep a decimal point, and textForm builds on numberText recursively.
 * words and initialsOf split names and abbreviate them.
 */
#include "models/record_fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace record_fields {
namespace {

// The pointer refers into `object` and stays valid only while that object lives unchanged.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Truncates toward zero and saturates at the ends: -2.7 gives -2, 1e19 gives the qint64 maximum,
// and NaN gives 0.
qint64 truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable, so the comparisons below are exact.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

// Shortest round-trip digits of a finite double, written out without an exponent. Built in
// QString rather than std::string: GCC 12's optimiser raises a false -Wstringop-overflow on the
// inlined concatenation of short std::strings.
QString plainDecimal(double value)
{
    char buffer[64];
    // Shortest scientific form: 1234.5 comes out as "1.2345e+03" and 0.05 as "5e-02".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return QStringLiteral("0.0");
    // "-d.ddde+XX"
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const auto ePos = scientific.find('e');
    std::string_view exponentText = scientific.substr(ePos + 1);
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    // The leading '+' was removed above because from_chars does not accept it; a '-' is parsed as
    // usual.
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    bool negative = false;
    QString digits;
    for (const char c : scientific.substr(0, ePos)) {
        if (c == '-')
            negative = true;
        else if (c != '.')
            digits.append(QLatin1Char(c));
    }
    // The value is 0.digits × 10^(exponent + 1).
    const qsizetype pointAt = exponent + 1;
    QString whole;
    QString fraction;
    // Traces: 0.05 has exponent -2 and pointAt -1, so whole "0" and fraction "05" give "0.05".
    // 1234.5 splits "12345" at 4 into "1234.5". 5.0 has one digit and pointAt 1, so whole "5" with
    // the fraction padded to "0" gives "5.0". 1e20 pads "1" with 20 zeros.
    if (pointAt <= 0) {
        whole = QStringLiteral("0");
        fraction = QString(-pointAt, QLatin1Char('0')) + digits;
    } else if (pointAt >= digits.size()) {
        whole = digits + QString(pointAt - digits.size(), QLatin1Char('0'));
    } else {
        whole = digits.left(pointAt);
        fraction = digits.mid(pointAt);
    }
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.isEmpty())
        fraction = QStringLiteral("0");
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + fraction;
}

} // namespace

std::optional<QString> text(const Json &object, const char *key)
{
    return json::stringMember(object, key);
}

QString textOr(const Json &object, const char *key, const QString &fallback)
{
    return text(object, key).value_or(fallback);
}

std::optional<qint64> wholeNumber(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    // is_number_integer is also true for unsigned numbers, so those are excluded here and clamped
    // below: 2^64-1 gives the qint64 maximum.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
        return static_cast<qint64>(number > max ? max : number);
    }
    if (value->is_number_float())
        return truncated(value->get<double>());
    // Strings, booleans, null, arrays and objects give none; a string such as "12" is not parsed.
    return std::nullopt;
}

qint64 wholeNumberOr(const Json &object, const char *key, qint64 fallback)
{
    return wholeNumber(object, key).value_or(fallback);
}

std::optional<Json> object(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_object())
        return std::nullopt;
    // Returns a copy of the member.
    return *value;
}

QString numberText(const Json &number)
{
    // Unsigned is tested first for the same reason as in wholeNumber.
    if (number.is_number_unsigned())
        return QString::number(number.get<std::uint64_t>());
    if (number.is_number_integer())
        return QString::number(number.get<qint64>());
    if (number.is_number_float()) {
        const double value = number.get<double>();
        if (!std::isfinite(value))
            return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        return plainDecimal(value);
    }
    // A non-number gives an empty text.
    return {};
}

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return json::toQString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return numberText(value);
    case Json::value_t::array: {
        QStringList items;
        for (const Json &item : value)
            items.append(textForm(item));
        // Strings are written without quotes at any depth, so ["a", 1, true] gives "[a, 1, true]";
        // null gives "null".
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
        QStringList members;
        for (auto it = value.begin(); it != value.end(); ++it)
            members.append(json::toQString(it.key()) + QStringLiteral(": ") + textForm(it.value()));
        return QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:
        break;
    }
    return QStringLiteral("null");
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QStringList words(const QString &text)
{
    QStringList result;
    QString current;
    // Any run of whitespace separates words, and no word is empty: "  Awa   Diop " gives ["Awa",
    // "Diop"].
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                result.append(std::exchange(current, {}));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

QString initialsOf(const QStringList &words)
{
    QString initials;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        const QString &word = words.at(i);
        // A first letter outside the Basic Multilingual Plane spans two UTF-16 units and is kept
        // whole; ["awa", "diop", "sy"] gives "AD".
        const bool pair = word.size() > 1 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate();
        initials += word.left(pair ? 2 : 1).toUpper();
    }
    return initials;
}

} // namespace record_fields
