#pragma once

#include "models/api_establishment.h"
#include "models/api_user.h"
#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One entry of the account menu.
struct QUILLMAR_EXPORT AccountMenuEntry {
    enum class Kind { Header, Establishment, Divider, Action };

    Kind kind = Kind::Action;
    QString text;
    QString icon;  // ligature name; empty for headers and dividers
    QString value; // what choosing it does: "web", "logout", "establishment:<id>"; empty when inert

    bool operator==(const AccountMenuEntry &other) const = default;
};

// The app bar's account menu: establishment switch (when there is a choice), web portal, sign-out.
class QUILLMAR_EXPORT AccountMenu {
public:
    static QList<AccountMenuEntry> entries(const ApiUser &user);
    // The id after the last ":" of an "establishment:<id>" value; none when it is no integer.
    static std::optional<qint64> establishmentId(const QString &value);
    // The first of the user's establishments with the value's id.
    static std::optional<ApiEstablishment> establishmentFor(const ApiUser &user, const QString &value);
};
