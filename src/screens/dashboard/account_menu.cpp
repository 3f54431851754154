/*
 * Builds the account menu entries from the signed-in user and turns a chosen entry's value back
 * into an establishment. Establishment entries carry their id after a fixed prefix.
 * `establishmentId` parses that id, and `establishmentFor` matches it against the user's list.
 * Other values such as "web" and "logout" pass through untouched for the caller to act on.
 */
#include "screens/dashboard/account_menu.h"

namespace {

const QString kEstablishmentPrefix = QStringLiteral("establishment:");

} // namespace

QList<AccountMenuEntry> AccountMenu::entries(const ApiUser &user)
{
    using Kind = AccountMenuEntry::Kind;
    QList<AccountMenuEntry> menu;
    // A switch is offered only with two or more establishments; with one or none the menu holds
    // just the two actions.
    if (user.establishments.size() > 1) {
        menu.append({Kind::Header, QStringLiteral("Changer d etablissement"), {}, {}});
        const std::optional<qint64> current =
            user.establishment ? std::optional<qint64>(user.establishment->id) : std::nullopt;
        for (const ApiEstablishment &establishment : user.establishments) {
            // Compares optionals, so with no current establishment no entry gets the check icon.
            const bool isCurrent = current == establishment.id;
            menu.append({Kind::Establishment, establishment.name,
                         isCurrent ? QStringLiteral("check_circle") : QStringLiteral("school"),
                         kEstablishmentPrefix + QString::number(establishment.id)});
        }
        menu.append({Kind::Divider, {}, {}, {}});
    }
    menu.append({Kind::Action, QStringLiteral("Ouvrir mon portail web"), QStringLiteral("open_in_browser"),
                 QStringLiteral("web")});
    menu.append({Kind::Action, QStringLiteral("Se déconnecter"), QStringLiteral("logout"), QStringLiteral("logout")});
    return menu;
}

std::optional<qint64> AccountMenu::establishmentId(const QString &value)
{
    if (!value.startsWith(kEstablishmentPrefix))
        return std::nullopt;
    bool ok = false;
    // Parses after the last colon: "establishment:12" gives 12, while "establishment:" or
    // "establishment:x" gives none through toLongLong's failure flag.
    const qint64 id = value.mid(value.lastIndexOf(QLatin1Char(':')) + 1).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<ApiEstablishment> AccountMenu::establishmentFor(const ApiUser &user, const QString &value)
{
    const std::optional<qint64> id = establishmentId(value);
    if (!id)
        return std::nullopt;
    // Linear search; if two establishments share an id, the first one in the list is returned.
    for (const ApiEstablishment &establishment : user.establishments) {
        if (establishment.id == *id)
            return establishment;
    }
    return std::nullopt;
}
