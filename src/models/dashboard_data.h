#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <optional>
#include <QtCore/QList>
#include <QtCore/QString>

// One dashboard figure.
struct QUILLMAR_EXPORT DashboardMetric {
    QString key;
    double value = 0;

    bool operator==(const DashboardMetric &other) const = default;
};

// The dashboard figures of the current establishment.
struct QUILLMAR_EXPORT DashboardData {
    QList<DashboardMetric> metrics; // in the server's order, which the dashboard keeps
    qint64 unreadNotifications = 0;
    std::optional<QString> establishmentName;
    QString currency = QStringLiteral("FCFA");

    // From the "data" object of the dashboard answer.
    static DashboardData fromJson(const Json &object);

    // The value of the first metric named `key`; none when the server sent no such metric.
    std::optional<double> metric(const QString &key) const;

    bool operator==(const DashboardData &other) const = default;
};
