#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

#include <optional>

// How a parent's authorization requests read on their cards, kept apart from the screen's state
// so that each rule is checked alone.
namespace activity_authorizations {

inline constexpr int kSnackBarMs = 4000;

// What the card offers: the two decisions while the school waits for the parent, otherwise the
// decision already taken.
enum class Status { Pending, Granted, Refused };

// One request as its card shows it.
struct Card {
    QString title;
    QString student;
    QString date;
    std::optional<QString> location;
    QString reason;
    std::optional<QString> deadline;
    Status status = Status::Refused;
};

// A date-time text as "10/03/2026 à 09:30" in local time; "—" when the value is missing or is
// not a date.
QUILLMAR_EXPORT QString dateText(const Json &value);

// Anything but the two known words counts as refused, a missing status included: the buttons
// appear only for a request the server still waits on.
QUILLMAR_EXPORT Status statusOf(const Json &request);

QUILLMAR_EXPORT Card cardOf(const Json &request);

// "pending", "granted" or "refused", as the view tells the card's end apart.
QUILLMAR_EXPORT QString statusName(Status status);

// The snack bar once the server took the decision.
QUILLMAR_EXPORT QString decisionSavedText(bool authorize);

} // namespace activity_authorizations
