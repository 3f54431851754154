#pragma once

#include "models/mobile_money_transaction.h"
#include "models/student_summary.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What the mobile-money page decides without a server: the money text, the form's rules, the
// preselection after a load and the words that end a watch. Kept apart from the page's state so
// each rule is checked alone.
namespace mobilemoney {

inline constexpr int kPollIntervalMs = 4000;
inline constexpr int kSnackBarMs = 4000;
inline const QString kPhonePrefix = QStringLiteral("+229");
inline const QString kReceiptOpenFailed = QStringLiteral("Impossible d’ouvrir le reçu PDF.");
inline const QString kSentPending = QStringLiteral("Demande envoyée. Validez-la sur le téléphone MTN.");

// Grouped money without currency: "15 000", "2 500.50"; a value that spells no number gives "0".
QUILLMAR_EXPORT QString money(const Json &value);

// The amount as the server gets it: trimmed, every "," turned into ".".
QUILLMAR_EXPORT QString sentAmount(const QString &typed);
// Only what can be typed in the amount field: digits, "," and ".".
QUILLMAR_EXPORT QString amountTyped(const QString &typed);
// The field messages; empty when the text is valid.
QUILLMAR_EXPORT QString amountError(const QString &typed);
QUILLMAR_EXPORT QString phoneError(const QString &typed);

// The fee's "id" as a whole number; none when it has none.
QUILLMAR_EXPORT std::optional<qint64> feeId(const Json &fee);
// "Scolarité · 15 000 FCFA".
QUILLMAR_EXPORT QString feeLabel(const Json &fee);

// The wanted id when the list holds it, otherwise the first one; none for an empty list.
QUILLMAR_EXPORT std::optional<qint64> preselectedStudent(const QList<StudentSummary> &students,
                                                         std::optional<qint64> wanted);
QUILLMAR_EXPORT std::optional<qint64> preselectedFee(const QList<Json> &fees, std::optional<qint64> wanted);

// The snack bar that ends the watch of a request that has settled.
QUILLMAR_EXPORT QString settledMessage(const MobileMoneyTransaction &transaction);
// The snack bar after a request was sent.
QUILLMAR_EXPORT QString sentMessage(const MobileMoneyTransaction &transaction);
QUILLMAR_EXPORT QString confirmationText(const QString &phone, const QString &amount);

// `transaction` first, then every other one whose reference differs, in their order.
QUILLMAR_EXPORT QList<MobileMoneyTransaction> upserted(const QList<MobileMoneyTransaction> &list,
                                                       const MobileMoneyTransaction &transaction);

// One request as its card shows it.
struct Card {
    QString reference;
    QString kind; // "successful", "failed" or "waiting": the leading circle
    QString title;
    QString studentAndFee;
    QString status;
    // "check" for a waiting request, "receipt" for a confirmed one with a receipt number, else "".
    QString action;
};
QUILLMAR_EXPORT Card cardOf(const MobileMoneyTransaction &transaction);

} // namespace mobilemoney
