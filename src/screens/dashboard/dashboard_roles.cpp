/*
 * Turns the user's role codes into the dashboard's flags by exact code match; accountantOnly needs
 * the accountant code without the administrator one.
 */
#include "screens/dashboard/dashboard_roles.h"

DashboardRoles DashboardRoles::from(const QStringList &roles)
{
    DashboardRoles flags;
    flags.student = roles.contains(QStringLiteral("ROLE_ELEVE"));
    flags.parent = roles.contains(QStringLiteral("ROLE_PARENT"));
    flags.teacher = roles.contains(QStringLiteral("ROLE_ENSEIGNANT"));
    flags.driver = roles.contains(QStringLiteral("ROLE_CHAUFFEUR"));
    flags.accountantOnly =
        roles.contains(QStringLiteral("ROLE_COMPTABLE")) && !roles.contains(QStringLiteral("ROLE_ADMIN"));
    return flags;
}
