#pragma once

#include <QtCore/QString>

#include <array>

// The screens that a screen pushes over itself as a page. Openers take the type name from this
// table and the route check reads the same table, so a screen that is opened but missing from
// the module cannot go unnoticed (pushing a missing type opens nothing, quietly).
namespace screens {

enum class Opened {
    ClassBatchEntry,
    MobileMoneyPayment,
    ActivityAuthorizations,
};

struct OpenedScreen {
    Opened screen;
    const char *typeName;
    const char *openedBy; // for listings only
};

// One row per screen.
inline constexpr std::array<OpenedScreen, 3> kOpenedScreens{{
    {Opened::ClassBatchEntry, "ClassBatchEntryScreen", "record list create (notes, attendance)"},
    {Opened::MobileMoneyPayment, "MobileMoneyPaymentScreen", "record list (payments), canteen billing"},
    {Opened::ActivityAuthorizations, "ActivityAuthorizationsScreen", "extracurricular activities"},
}};

// The QML type of an opened screen.
inline QString typeName(Opened screen)
{
    for (const OpenedScreen &row : kOpenedScreens) {
        if (row.screen == screen)
            return QString::fromLatin1(row.typeName);
    }
    return {};
}

} // namespace screens
