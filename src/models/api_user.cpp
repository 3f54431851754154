/*
 * Builds the signed-in account from a JSON object and derives the texts the interface shows for
 * it. fromJson reads each member through the record_fields helpers, keeps only string roles and
 * object establishments, and takes the current establishment from an embedded object or, failing
 * that, from a bare id. displayName, initials and profileLabel are computed on each call from the
 * stored fields, and initials builds on displayName.
 */
#include "models/api_user.h"

#include "models/record_fields.h"

#include <array>
#include <utility>

ApiUser ApiUser::fromJson(const Json &object)
{
    ApiUser user;
    // A missing or non-numeric id gives 0; a float id is truncated toward zero.
    user.id = record_fields::wholeNumberOr(object, "id", 0);
    user.identifier = record_fields::textOr(object, "identifier", {});
    user.firstName = record_fields::text(object, "first_name");
    user.lastName = record_fields::text(object, "last_name");
    if (object.is_object()) {
        if (const auto roles = object.find("roles"); roles != object.end() && roles->is_array()) {
            for (const Json &role : *roles) {
                if (role.is_string())
                    user.roles.append(json::toQString(role.get_ref<const std::string &>()));
            }
        }
        if (const auto list = object.find("establishments"); list != object.end() && list->is_array()) {
            for (const Json &item : *list) {
                if (item.is_object())
                    user.establishments.append(ApiEstablishment::fromJson(item));
            }
        }
    }
    // An embedded establishment object wins over establishment_id when both are sent.
    if (const auto current = record_fields::object(object, "establishment")) {
        user.establishment = ApiEstablishment::fromJson(*current);
    } else if (const auto id = record_fields::wholeNumber(object, "establishment_id")) {
        // Only the id is known; the name and logo arrive with the establishments list.
        ApiEstablishment bare;
        bare.id = *id;
        user.establishment = bare;
    }
    return user;
}

QString ApiUser::displayName() const
{
    QStringList names;
    // Names are kept untrimmed; absent or blank ones are skipped, so "Awa" with a blank last name
    // gives "Awa".
    for (const auto &name : {firstName, lastName}) {
        if (name && !record_fields::isBlank(*name))
            names.append(*name);
    }
    if (!names.isEmpty())
        return names.join(QLatin1Char(' '));
    // With no usable name, this is the identifier up to its first '@', or all of it when it has
    // none.
    const qsizetype at = identifier.indexOf(QLatin1Char('@'));
    return at < 0 ? identifier : identifier.left(at);
}

QString ApiUser::initials() const
{
    const QStringList words = record_fields::words(displayName());
    return words.isEmpty() ? QStringLiteral("QM") : record_fields::initialsOf(words);
}

QString ApiUser::profileLabel() const
{
    static const std::array<std::pair<QLatin1String, QString>, 8> labels{{
        {QLatin1String("ROLE_ADMIN"), QStringLiteral("Administration")},
        {QLatin1String("ROLE_COMPTABLE"), QStringLiteral("Comptabilité")},
        {QLatin1String("ROLE_ENSEIGNANT"), QStringLiteral("Espace enseignant")},
        {QLatin1String("ROLE_SURVEILLANT"), QStringLiteral("Vie scolaire")},
        {QLatin1String("ROLE_INFIRMIER"), QStringLiteral("Infirmerie scolaire")},
        {QLatin1String("ROLE_CHAUFFEUR"), QStringLiteral("Transport scolaire")},
        {QLatin1String("ROLE_PARENT"), QStringLiteral("Espace parent")},
        {QLatin1String("ROLE_ELEVE"), QStringLiteral("Espace élève")},
    }};
    // Table order decides: ROLE_ENSEIGNANT together with ROLE_PARENT gives "Espace enseignant",
    // and a user with no listed role gives "Quillmar".
    for (const auto &[role, label] : labels) {
        if (roles.contains(role))
            return label;
    }
    return QStringLiteral("Quillmar");
}
