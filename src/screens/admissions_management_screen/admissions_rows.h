#pragma once

#include "models/row_list_model.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// A status filter chip.
struct AdmissionChipRow {
    QString value;
    QString label;

    QString key() const { return value; }
    static QList<RowRole<AdmissionChipRow>> roles()
    {
        return {{"value", &AdmissionChipRow::value}, {"label", &AdmissionChipRow::label}};
    }
};

// An entry of a card's actions menu. The action is `actionKey` to QML, where a menu item's
// `action` is already taken.
struct AdmissionActionRow {
    QString label;
    QString action;

    QString key() const { return action; }
    static QList<RowRole<AdmissionActionRow>> roles()
    {
        return {{"label", &AdmissionActionRow::label}, {"actionKey", &AdmissionActionRow::action}};
    }
};

// A request the chip shows. `requestIndex` is its position in the whole list, which the actions
// name it by.
struct AdmissionCardRow {
    int requestIndex = -1;
    std::optional<qint64> id;
    QString title;
    QString subtitle;

    // Null without an id.
    QVariant requestId() const { return id ? QVariant::fromValue(*id) : QVariant(); }
    // A request without an id is known by what its card shows.
    QVariant key() const { return id ? QVariant::fromValue(*id) : QVariant(QStringList{title, subtitle}); }
    static QList<RowRole<AdmissionCardRow>> roles()
    {
        return {{"requestIndex", &AdmissionCardRow::requestIndex},
                {"requestId", &AdmissionCardRow::requestId},
                {"title", &AdmissionCardRow::title},
                {"subtitle", &AdmissionCardRow::subtitle}};
    }
};
