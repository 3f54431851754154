#pragma once

#include "models/mobile_money_transaction.h"
#include "models/row_list_model.h"
#include "models/student_summary.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class ApiException;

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

// The amount as the server gets it, written plainly ("12 500" gives "12500", "1,5" gives "1.5");
// none when the text cannot be read as an amount.
QUILLMAR_EXPORT std::optional<QString> sentAmount(const QString &typed);
// Only what can be typed in the amount field: digits, "," and ".".
QUILLMAR_EXPORT QString amountTyped(const QString &typed);
// The field messages; empty when the text is valid. An amount handed over grouped by another
// screen ("12 500") is valid, although blanks cannot be typed.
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

// One payment request as the form sends it: two sends of equal requests are one payment.
struct PaymentRequest {
    qint64 studentId = 0;
    qint64 feeId = 0;
    QString amount; // as sent
    QString phone;  // trimmed, as sent

    bool operator==(const PaymentRequest &other) const = default;
};

// Whether `transaction` may be the request that `request` created: every pupil, fee and amount the
// listed request names is the one sent. What it leaves out does not count against it.
QUILLMAR_EXPORT bool mayAnswer(const MobileMoneyTransaction &transaction, const PaymentRequest &request);
// The snack bar after a send that the server answered with a request the page already lists: no
// second debit was asked.
QUILLMAR_EXPORT QString alreadySentMessage(const MobileMoneyTransaction &transaction);

// True when a failed send may still have reached the operator: no answer at all (network error,
// time-out), a server error (5xx) or an answer that could not be read. Only a refusal (4xx) says
// that no request was created.
QUILLMAR_EXPORT bool outcomeUnknown(const ApiException &failure);

// `transaction` first, then every other one whose reference differs, in their order.
QUILLMAR_EXPORT QList<MobileMoneyTransaction> upserted(const QList<MobileMoneyTransaction> &list,
                                                       const MobileMoneyTransaction &transaction);

// One request as its card shows it; the card of a request stays with its reference.
struct Card {
    QString reference;
    QString kind; // "successful", "failed" or "waiting": the leading circle
    QString title;
    QString studentAndFee;
    QString status;
    // "check" for a waiting request, "receipt" for a confirmed one with a receipt number, else "".
    QString action;

    QString key() const { return reference; }
    static QList<RowRole<Card>> roles()
    {
        return {{"reference", &Card::reference},         {"kind", &Card::kind},     {"title", &Card::title},
                {"studentAndFee", &Card::studentAndFee}, {"status", &Card::status}, {"action", &Card::action}};
    }
};
QUILLMAR_EXPORT Card cardOf(const MobileMoneyTransaction &transaction);

} // namespace mobilemoney
