#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QString>

// One mobile-money payment and where it stands.
struct QUILLMAR_EXPORT MobileMoneyTransaction {
    QString referenceId;
    // "created", "pending", "submission_unknown", "successful" or "failed"; any other text is
    // kept as the server sent it.
    QString status = QStringLiteral("created");
    QString amount = QStringLiteral("0"); // as the server wrote it: 5 reads "5", 5.0 reads "5.0"
    QString currency = QStringLiteral("XOF");
    std::optional<QString> failureReason;
    Json student = Json::object();
    Json fee = Json::object();
    std::optional<Json> payment;

    static MobileMoneyTransaction fromJson(const Json &object);

    bool isSuccessful() const;
    // Still waiting for the operator: the screen keeps polling.
    bool isPending() const;
    bool isFailed() const;
    // The French label of a known status; any other status as it is.
    QString statusLabel() const;
    std::optional<QString> receiptNumber() const;
    QString feeName() const;
    QString studentName() const;

    bool operator==(const MobileMoneyTransaction &other) const = default;
};
