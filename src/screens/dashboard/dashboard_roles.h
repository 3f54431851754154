#pragma once

#include "quillmar_export.h"

#include <QtCore/QStringList>

// The role flags that shape the dashboard, read from the user's role codes on every build.
struct QUILLMAR_EXPORT DashboardRoles {
    bool student = false;
    bool parent = false;
    bool teacher = false;
    bool driver = false;
    bool accountantOnly = false; // an accountant who is not also an administrator

    static DashboardRoles from(const QStringList &roles);

    bool operator==(const DashboardRoles &other) const = default;
};
