#include "models/record_fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace record_fields {
namespace {

const Json *member(const Json &object, const char *key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

qint64 truncated(double value) {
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

// Shortest round-trip digits of a finite double, written out without an exponent.
QString plainDecimal(double value) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return QStringLiteral("0.0");
    const std::string scientific(buffer, end); // "-d.ddde+XX"
    const auto ePos = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + ePos + 1);
    std::string mantissa = scientific.substr(0, ePos);
    const bool negative = !mantissa.empty() && mantissa.front() == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.')
            digits.push_back(c);
    }
    // The value is 0.digits × 10^(exponent + 1).
    const int pointAt = exponent + 1;
    std::string whole;
    std::string fraction;
    if (pointAt <= 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        whole = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(pointAt));
        fraction = digits.substr(static_cast<std::size_t>(pointAt));
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (fraction.empty())
        fraction = "0";
    return QString::fromLatin1((negative ? "-" : "") + whole + "." + fraction);
}

} // namespace

std::optional<QString> text(const Json &object, const char *key) {
    return json::stringMember(object, key);
}

QString textOr(const Json &object, const char *key, const QString &fallback) {
    return text(object, key).value_or(fallback);
}

std::optional<qint64> wholeNumber(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
        return static_cast<qint64>(number > max ? max : number);
    }
    if (value->is_number_float())
        return truncated(value->get<double>());
    return std::nullopt;
}

qint64 wholeNumberOr(const Json &object, const char *key, qint64 fallback) {
    return wholeNumber(object, key).value_or(fallback);
}

std::optional<Json> object(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value || !value->is_object())
        return std::nullopt;
    return *value;
}

QString numberText(const Json &number) {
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
    return {};
}

QString textForm(const Json &value) {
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

bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

QStringList words(const QString &text) {
    QStringList result;
    QString current;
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

QString initialsOf(const QStringList &words) {
    QString initials;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        const QString &word = words.at(i);
        const bool pair = word.size() > 1 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate();
        initials += word.left(pair ? 2 : 1).toUpper();
    }
    return initials;
}

} // namespace record_fields
