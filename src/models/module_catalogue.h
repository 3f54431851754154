#pragma once

#include "quillmar_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A glyph of the Material icon fonts: its name and the font style it is drawn in.
struct QUILLMAR_EXPORT MaterialIcon {
    enum class Style { Filled, Outlined, Round };

    QString name; // as in the fonts' codepoints list, "restaurant"
    Style style = Style::Filled;

    bool operator==(const MaterialIcon &other) const = default;
};

// One module of the catalogue: a tile of the module grid and the list it opens.
struct QUILLMAR_EXPORT MvpModule {
    QString key; // unique in the catalogue
    QString title;
    QString subtitle;
    QString path; // the API path of its records (the contract signature: the path of its screen)
    MaterialIcon icon;
    QStringList roles; // the role codes that may open it; always holds "ROLE_ADMIN"

    // True when one of `userRoles` may open the module; "ROLE_ADMIN" opens every module.
    bool isAllowedFor(const QStringList &userRoles) const;

    bool operator==(const MvpModule &other) const = default;
};

// The 26 modules, in the order every view lists them. Constant for the life of the program.
QUILLMAR_EXPORT const QList<MvpModule> &mvpModules();

// The module with this exact key. Callers pass keys of the catalogue only, so an unknown key is
// a programming error: it throws std::out_of_range.
QUILLMAR_EXPORT const MvpModule &moduleByKey(const QString &key);
