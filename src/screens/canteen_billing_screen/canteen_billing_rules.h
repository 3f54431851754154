#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// What the canteen billing screen reads from the billing map and what its actions send. Values
// are shown as the server wrote them; amounts and dates are not reformatted.
namespace canteen_billing {

inline constexpr int kSnackBarMs = 4000;

// The invoice menu's entries.
inline const QString kPayEntry = QStringLiteral("mtn");
inline const QString kValidationEntry = QStringLiteral("validation");

// Canteen staff validate requests and generate the month's invoices.
QUILLMAR_EXPORT bool isStaff(const QStringList &roles);

// A setting counts only when it is the JSON value true.
QUILLMAR_EXPORT bool settingOn(const Json &billing, const char *key);

QUILLMAR_EXPORT bool isSettled(const Json &invoice);
QUILLMAR_EXPORT bool waitsForValidation(const Json &request);

// An invoice's card. `entries` are its menu's, `actionKey` that of its declaration; kept by it
// from one load to the next.
struct InvoiceRow {
    bool settled = false;
    QString title;
    QString subtitle;
    QStringList entries;
    QString actionKey;

    QString key() const { return actionKey; }
    static QList<RowRole<InvoiceRow>> roles()
    {
        return {{"settled", &InvoiceRow::settled},
                {"title", &InvoiceRow::title},
                {"subtitle", &InvoiceRow::subtitle},
                {"entries", &InvoiceRow::entries},
                {"actionKey", &InvoiceRow::actionKey}};
    }
};
// A payment declaration's row; `actionKey` is that of its validation, and keeps the row.
struct RequestRow {
    QString title;
    QString subtitle;
    QString status;
    bool validatable = false;
    QString actionKey;

    QString key() const { return actionKey; }
    static QList<RowRole<RequestRow>> roles()
    {
        return {{"title", &RequestRow::title},
                {"subtitle", &RequestRow::subtitle},
                {"status", &RequestRow::status},
                {"validatable", &RequestRow::validatable},
                {"actionKey", &RequestRow::actionKey}};
    }
};

// The card without its menu entries and key.
QUILLMAR_EXPORT InvoiceRow invoiceRow(const Json &invoice);
// Only staff may validate a request that waits; the row has no key yet.
QUILLMAR_EXPORT RequestRow requestRow(const Json &request, bool staff);
// The menu entries of an open invoice, in order; none for a settled one.
QUILLMAR_EXPORT QStringList menuEntries(const Json &billing, const Json &invoice);

// What the mobile-money page is opened with for an invoice.
struct Payment {
    std::optional<qint64> studentId;
    std::optional<qint64> feeId;
    std::optional<QString> amount;
};
QUILLMAR_EXPORT Payment paymentFor(const Json &invoice);

QUILLMAR_EXPORT Json generateBody(QDate today);
QUILLMAR_EXPORT Json validateBody(const Json &request);
QUILLMAR_EXPORT Json requestValidationBody(const Json &invoice, const QString &reference, const QString &note);

// What an action that the server took tells the user once the list shows it; empty when the list
// says it well enough (a validated request changes its row). The month's generation counts the
// invoices the answer says it made ("generated", or "created"), when it says so.
QUILLMAR_EXPORT QString doneMessage(const Json &body, const Json &answer);

// What an action body changes: its action and the invoice or request it is about ("generate",
// "validate_request:41", "request_validation:31"). While one is on its way another press for the
// same change sends nothing, so a double press cannot record it twice.
QUILLMAR_EXPORT QString actionKey(const Json &body);
// The key of the validation an invoice's declaration sends, and of a request's "Valider".
QUILLMAR_EXPORT QString invoiceActionKey(const Json &invoice);
QUILLMAR_EXPORT QString requestActionKey(const Json &request);

} // namespace canteen_billing
