#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// The rules of the two compose dialogs (one message, one multichannel broadcast) and the texts of
// the cash summary card.
namespace compose {

// The reference data's "recipients", kept to the entries that are objects.
QUILLMAR_EXPORT QList<Json> recipientsFrom(const Json &referenceData);

// The recipient a view reports: a whole number, or none for null, undefined or anything else.
QUILLMAR_EXPORT std::optional<qint64> recipientIdFrom(const QVariant &value);

// "Envoyer": a recipient and a message that is not blank; the subject plays no part.
QUILLMAR_EXPORT bool canSendMessage(std::optional<qint64> recipientId, const QString &content);
// {"recipient_id", "subject" (trimmed, may be empty), "content" (trimmed)}
QUILLMAR_EXPORT Json messageResult(qint64 recipientId, const QString &subject, const QString &content);

// "Diffuser": a recipient, a title and a message, neither blank.
QUILLMAR_EXPORT bool canBroadcast(std::optional<qint64> recipientId, const QString &title, const QString &message);
// {"recipient_id", "title" (trimmed), "message" (trimmed), "channels"}
QUILLMAR_EXPORT Json broadcastResult(qint64 recipientId, const QString &title, const QString &message,
                                     const QStringList &channels);

// The channels of a broadcast in the order they were chosen. The in-app channel is always part
// of it and cannot be removed; push starts chosen.
class QUILLMAR_EXPORT ChannelSet {
public:
    static inline const QString kInternal = QStringLiteral("internal");

    struct Option {
        QString channel;
        QString label;
    };
    // The channels a user may toggle, in the order of their check boxes.
    static const QList<Option> &options();

    bool contains(const QString &channel) const { return m_channels.contains(channel); }
    // Checking appends at the end; unchecking removes. Unknown channels and "internal" are ignored.
    void setChecked(const QString &channel, bool checked);
    const QStringList &channels() const { return m_channels; }

private:
    QStringList m_channels{kInternal, QStringLiteral("push")};
};

// What the cash summary card shows of a summary map.
struct CashSummaryTexts {
    QString currency;
    std::optional<QString> period; // "Du <start> au <end>" when the summary has a period map
    QString income;
    QString expenses;
    QString balance;

    bool operator==(const CashSummaryTexts &other) const = default;
};
QUILLMAR_EXPORT QString cashCurrency(const Json &summary);
// The amount format of the lists, a space and the currency.
QUILLMAR_EXPORT QString cashMoney(const Json &value, const QString &currency);
QUILLMAR_EXPORT CashSummaryTexts cashSummaryTexts(const Json &summary);

} // namespace compose
