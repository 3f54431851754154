/*
 * Holds the rules of the message and broadcast dialogs and the cash summary texts, as free
 * functions over JSON and Qt values. Views report their fields, the checks decide whether sending
 * is allowed, and the result builders produce the trimmed JSON a dialog closes with. ChannelSet
 * keeps the ordered list of broadcast channels. The member helper lets the readers walk any JSON,
 * since a non-object or a missing key simply gives null.
 */
#include "screens/module_list/compose_rules.h"

#include "models/amount_text.h"
#include "models/record_fields.h"

#include <algorithm>
#include <cmath>

namespace compose {

namespace {

// An entry's text form; the empty text when the entry is absent or null (a server that has no
// end date yet sends null, and "Du … au null" would be nonsense to a reader).
QString entryText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? QString() : record_fields::textForm(*found);
}

// Returns null for a non-object or a missing key, so callers can pass whatever the server sent
// without checking its type first.
Json member(const Json &object, const char *key)
{
    if (!object.is_object())
        return Json();
    const auto found = object.find(key);
    return found == object.end() ? Json() : *found;
}

} // namespace

QList<Json> recipientsFrom(const Json &referenceData)
{
    QList<Json> recipients;
    const Json list = member(referenceData, "recipients");
    if (!list.is_array())
        return recipients;
    // Entries that are not objects are dropped; the others keep their order.
    for (const Json &entry : list) {
        if (entry.is_object())
            recipients.append(entry);
    }
    return recipients;
}

std::optional<qint64> recipientIdFrom(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Integer types pass unchanged. Doubles count only when finite, whole and no larger than 2^53,
    // the range a double holds exactly, so 42.0 gives 42 while 42.5, strings and booleans give
    // none.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    default:
        return std::nullopt;
    }
}

bool canSendMessage(std::optional<qint64> recipientId, const QString &content)
{
    return recipientId.has_value() && !content.trimmed().isEmpty();
}

// Takes a plain id; MessageDialogState::result calls this only after canSendMessage has passed.
Json messageResult(qint64 recipientId, const QString &subject, const QString &content)
{
    Json result = Json::object();
    result["recipient_id"] = recipientId;
    result["subject"] = json::toStd(subject.trimmed());
    result["content"] = json::toStd(content.trimmed());
    return result;
}

bool canBroadcast(std::optional<qint64> recipientId, const QString &title, const QString &message)
{
    return recipientId.has_value() && !title.trimmed().isEmpty() && !message.trimmed().isEmpty();
}

// Channels are copied in the given order and untrimmed, so the set's order reaches the body
// unchanged.
Json broadcastResult(qint64 recipientId, const QString &title, const QString &message, const QStringList &channels)
{
    Json list = Json::array();
    for (const QString &channel : channels)
        list.push_back(json::toStd(channel));
    Json result = Json::object();
    result["recipient_id"] = recipientId;
    result["title"] = json::toStd(title.trimmed());
    result["message"] = json::toStd(message.trimmed());
    result["channels"] = std::move(list);
    return result;
}

const QList<ChannelSet::Option> &ChannelSet::options()
{
    // "internal" is not listed here, so setChecked treats it as unknown and it never leaves the
    // set.
    static const QList<Option> all{{QStringLiteral("push"), QStringLiteral("Push")},
                                   {QStringLiteral("email"), QStringLiteral("Email")},
                                   {QStringLiteral("sms"), QStringLiteral("SMS")},
                                   {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")}};
    return all;
}

void ChannelSet::setChecked(const QString &channel, bool checked)
{
    const bool known = std::any_of(options().cbegin(), options().cend(),
                                   [&channel](const Option &option) { return option.channel == channel; });
    if (!known)
        return;
    // Checking a channel already present changes nothing, so each channel appears once. From
    // [internal, push], checking sms gives [internal, push, sms], unchecking push gives [internal,
    // sms], and checking push again appends it at the end.
    if (!checked)
        m_channels.removeAll(channel);
    else if (!m_channels.contains(channel))
        m_channels.append(channel);
}

QString cashCurrency(const Json &summary)
{
    const Json currency = member(summary, "currency");
    // Any currency that is not a string, including a missing one, falls back to "FCFA".
    return currency.is_string() ? json::toQString(currency.get<std::string>()) : QStringLiteral("FCFA");
}

QString cashMoney(const Json &value, const QString &currency)
{
    return amountText(value) + QLatin1Char(' ') + currency;
}

CashSummaryTexts cashSummaryTexts(const Json &summary)
{
    CashSummaryTexts texts;
    texts.currency = cashCurrency(summary);
    const Json period = member(summary, "period");
    // The period text is set only when "period" is a map; any other value leaves it unset, so
    // hasPeriod reads false.
    if (period.is_object())
        texts.period =
            QStringLiteral("Du ") + entryText(period, "start") + QStringLiteral(" au ") + entryText(period, "end");
    // All three amounts share the one currency resolved above.
    texts.income = cashMoney(member(summary, "income"), texts.currency);
    texts.expenses = cashMoney(member(summary, "expenses"), texts.currency);
    texts.balance = cashMoney(member(summary, "balance"), texts.currency);
    return texts;
}

} // namespace compose
