#pragma once

#include "models/dashboard_data.h"
#include "quillmar_export.h"
#include "screens/dashboard/dashboard_roles.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The home tab's rules: quick actions by role, the overview's figures and the status texts.
class QUILLMAR_EXPORT DashboardHome {
public:
    // A quick action selects a tab (tab >= 0) or opens a module (moduleKey).
    struct QuickAction {
        QString label;
        QString icon;
        int tab = -1;
        QString moduleKey;

        bool operator==(const QuickAction &other) const = default;
    };

    struct MetricCard {
        QString key;
        QString label;
        QString value;
        QString icon;

        bool operator==(const MetricCard &other) const = default;
    };

    struct StatusCard {
        QString text;
        QString icon;
        bool offline = false;

        bool operator==(const StatusCard &other) const = default;
    };

    static constexpr int kShownMetrics = 3;
    static constexpr double kThreeColumnWidth = 1050;

    // By the first of parent, pupil, teacher, driver the user is; the staff's otherwise.
    static QList<QuickAction> quickActions(const QStringList &roles);

    static QString metricLabel(const QString &key);
    static QString metricIcon(const QString &key);
    // Whole numbers without decimals, others with two; the whole part grouped by three with spaces.
    static QString formatNumber(double number);
    // The first three figures in the server's order.
    static QList<MetricCard> metricCards(const DashboardData &data);
    static int gridColumns(bool wide, double gridWidth);

    static QString greeting(bool wide, const QString &displayName);
    static QString establishmentLine(const std::optional<DashboardData> &data);
    static StatusCard statusCard(bool offline, int pendingOperations);
    static QString syncBannerText(bool offline, int pendingOperations, const std::optional<QString> &syncMessage);
};
