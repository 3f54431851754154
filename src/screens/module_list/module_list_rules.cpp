/*
 * Pure functions that turn a module key, the user's roles and a few screen flags into what a
 * module's record list offers, how it asks for records, what it shows and what a tap sends. The
 * functions hold no state beyond one role constant. usesParentNotesLayout feeds both pageSize and
 * the choice of content. canUseMobileMoney is the role half of offersMobileMoney.
 */
#include "screens/module_list/module_list_rules.h"

#include "models/record_fields.h"

#include <algorithm>

namespace modulelist {

namespace {

// The parent role checked by usesParentNotesLayout; canUseMobileMoney spells the same role as a
// literal, so renaming it means changing both.
const QString kParentRole = QStringLiteral("ROLE_PARENT");

// True as soon as one wanted role is in roles; an empty roles list or an empty wanted list gives
// false.
bool holdsAny(const QStringList &roles, std::initializer_list<const char *> wanted)
{
    return std::any_of(wanted.begin(), wanted.end(),
                       [&roles](const char *role) { return roles.contains(QLatin1String(role)); });
}

} // namespace

// Both conditions must hold, and extra roles do not matter: "notes" with {ROLE_ADMIN, ROLE_PARENT}
// gives true, while "payments" for a parent gives false.
bool usesParentNotesLayout(const QString &moduleKey, const QStringList &roles)
{
    return moduleKey == QLatin1String("notes") && roles.contains(kParentRole);
}

bool canUseMobileMoney(const QStringList &roles)
{
    // Any one of the four roles is enough; a user with no roles, or only other roles, gets false.
    return holdsAny(roles, {"ROLE_ADMIN", "ROLE_COMPTABLE", "ROLE_PARENT", "ROLE_ELEVE"});
}

bool offersMobileMoney(const QString &moduleKey, const QStringList &roles)
{
    return moduleKey == QLatin1String("payments") && canUseMobileMoney(roles);
}

int pageSize(const QString &moduleKey, const QStringList &roles)
{
    // A parent on "notes" gets 100 rows; every other pairing, a parent on "payments" included,
    // gets 50.
    return usesParentNotesLayout(moduleKey, roles) ? 100 : 50;
}

QList<QPair<QString, QString>> orderedFilters(const QVariantMap &filters)
{
    // QVariantMap iterates by key already; the order is part of the request, so it is spelled out.
    QList<QPair<QString, QString>> ordered;
    // Values go through QVariant::toString, so a value it cannot convert, such as a list, is sent
    // as an empty string.
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        ordered.append({it.key(), it.value().toString()});
    return ordered;
}

QString createLabel(const QString &moduleKey)
{
    return moduleKey == QLatin1String("attendance") ? QStringLiteral("Faire l’appel") : QStringLiteral("Ajouter");
}

bool createsByBatch(const QString &moduleKey)
{
    return moduleKey == QLatin1String("notes") || moduleKey == QLatin1String("attendance");
}

QString floatingAction(const QString &moduleKey, bool embedded)
{
    // The embedded check comes first, so an embedded "messages" list still gets "".
    if (embedded)
        return QString();
    if (moduleKey == QLatin1String("messages"))
        return QStringLiteral("compose");
    if (moduleKey == QLatin1String("notification_deliveries"))
        return QStringLiteral("broadcast");
    return QString();
}

// The order decides the result. An error hides even loaded records, and the spinner shows only
// while nothing is loaded, so a reload keeps the old records on screen. Example: no error,
// loading, records present, no parent layout, not wide gives Cards.
Content contentFor(bool hasError, bool loading, bool hasRecords, bool parentNotesLayout, bool wide)
{
    if (hasError)
        return Content::Error;
    if (!hasRecords)
        return loading ? Content::Spinner : Content::Empty;
    if (parentNotesLayout)
        return Content::ParentNotes;
    return wide ? Content::Table : Content::Cards;
}

QString contentName(Content content)
{
    switch (content) {
    case Content::Error:
        return QStringLiteral("error");
    case Content::Spinner:
        return QStringLiteral("spinner");
    case Content::Empty:
        return QStringLiteral("empty");
    case Content::ParentNotes:
        return QStringLiteral("notes");
    case Content::Table:
        return QStringLiteral("table");
    case Content::Cards:
        return QStringLiteral("cards");
    }
    // Reached only for a value outside the enumerators; gives an empty name.
    return QString();
}

int entranceDelayMs(int index)
{
    // Index 3 waits 195 ms; index 5 and above all wait 325 ms; a negative index waits 0.
    return 65 * std::clamp(index, 0, 5);
}

TapAction tapAction(const QString &moduleKey, const Json &record, std::optional<qint64> userId)
{
    // Without a whole-number "id" there is nothing to address, so the tap does nothing, whatever
    // the module.
    const std::optional<qint64> id = record_fields::wholeNumber(record, "id");
    if (!id)
        return {};
    // Only a boolean true "is_read" stops the tap; a missing or non-boolean value lets it through
    // for every module.
    if (record.is_object()) {
        const auto read = record.find("is_read");
        if (read != record.end() && read->is_boolean() && read->get<bool>())
            return {};
    }
    if (moduleKey == QLatin1String("notification_deliveries")) {
        const QString status = record_fields::textOr(record, "status", QString());
        // Only failed or skipped deliveries are retried; a tap on any other status sends nothing.
        if (status == QLatin1String("failed") || status == QLatin1String("skipped"))
            return {TapAction::Kind::RetryDelivery, *id};
        return {};
    }
    if (moduleKey == QLatin1String("notifications"))
        return {TapAction::Kind::MarkNotificationRead, *id};
    if (moduleKey == QLatin1String("messages")) {
        const std::optional<Json> recipient = record_fields::object(record, "recipient");
        const std::optional<qint64> recipientId =
            recipient ? record_fields::wholeNumber(*recipient, "id") : std::nullopt;
        // Only the recipient marks a message read: the sender's tap, or a tap with no known user,
        // sends nothing.
        if (recipientId && userId && *recipientId == *userId)
            return {TapAction::Kind::MarkMessageRead, *id};
    }
    return {};
}

std::optional<qint64> mobileMoneyStudentId(const QVariantMap &filters)
{
    // "12" gives 12; a missing key, "", "abc" or "1.5" give nothing, so the payment page starts
    // with no pupil.
    const auto found = filters.constFind(QStringLiteral("student_id"));
    if (found == filters.cend())
        return std::nullopt;
    bool ok = false;
    const qint64 id = found->toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString recordSavedText(bool queued)
{
    return queued ? QStringLiteral("Enregistrement conservé hors ligne et placé en attente.")
                  : QStringLiteral("Enregistrement effectué.");
}

QString messageSentText(bool queued)
{
    return queued ? QStringLiteral("Message enregistré hors ligne et placé en attente.")
                  : QStringLiteral("Message envoyé.");
}

} // namespace modulelist
