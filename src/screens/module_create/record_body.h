#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What the record creation dialog sends: the body of a discipline record, a payment or a cash
// movement, built from the form's texts and choices, and the rules of the form's fields.
namespace recordbody {

// The form as the dialog holds it. The four texts are the dialog's text slots, whose meaning
// depends on the module (see formFields).
struct FormValues {
    QString first;
    QString second;
    QString third;
    QString fourth;
    std::optional<qint64> studentId;
    std::optional<qint64> feeId;
    QString choice;
    QString cashMode = QStringLiteral("especes");
};

// One fee as the fee choice offers it.
struct FeeOption {
    std::optional<qint64> id; // none when the fee has no numeric id
    QString label;

    bool operator==(const FeeOption &other) const = default;
};

// The message under a required field: "Champ obligatoire." for a blank text, empty otherwise.
QUILLMAR_EXPORT QString requiredError(const QString &text);

// An amount as typed: "," is read as the decimal point; an integer when written as one, a
// decimal otherwise, null when the text is no number.
QUILLMAR_EXPORT Json amount(const QString &text);

// A number of hours: a whole number, or null when blank or anything else.
QUILLMAR_EXPORT Json wholeHours(const QString &text);

// YYYY-MM-DD, the year on four digits.
QUILLMAR_EXPORT QString dateText(const QDate &date);

// The payment mode or movement type a new form starts with: "especes" for payments, "depense"
// for cash movements, empty for the others.
QUILLMAR_EXPORT QString initialChoice(const QString &moduleKey);

// The body to post for the module, its members in the order the server documents them.
// An unknown module gives an empty object.
QUILLMAR_EXPORT Json body(const QString &moduleKey, const FormValues &values, const QDate &today);

// The map items of the reference data's "fees" list, each with its label: its name, else its
// type, else "#" and its id.
QUILLMAR_EXPORT QList<FeeOption> fees(const Json &referenceData);

} // namespace recordbody
