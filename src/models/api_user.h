#pragma once

#include "models/api_establishment.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The signed-in account.
struct QUILLMAR_EXPORT ApiUser {
    qint64 id = 0;
    QString identifier; // the account's login identifier
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    QStringList roles;                             // role codes, "ROLE_ADMIN" and the like
    std::optional<ApiEstablishment> establishment; // the current one
    QList<ApiEstablishment> establishments;        // those the user may switch to

    static ApiUser fromJson(const Json &object);

    // The non-blank names, else the identifier up to its first "@".
    QString displayName() const;
    // Up to two upper-cased letters of the display name; "QM" when it has no word.
    QString initials() const;
    // The French name of the user's space, from the most privileged role the user holds.
    QString profileLabel() const;

    bool operator==(const ApiUser &other) const = default;
};
