#pragma once

#include "models/row_list_model.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

// One figure of the network's summary.
struct TransportCountRow {
    QString label;
    int value = 0;

    QString key() const { return label; }
    static QList<RowRole<TransportCountRow>> roles()
    {
        return {{"label", &TransportCountRow::label}, {"value", &TransportCountRow::value}};
    }
};

// One pupil's place on a line; told apart by what it shows.
struct TransportAssignmentRow {
    QString title;
    QString routeLine;
    QString stopsLine;

    static QList<RowRole<TransportAssignmentRow>> roles()
    {
        return {{"title", &TransportAssignmentRow::title},
                {"routeLine", &TransportAssignmentRow::routeLine},
                {"stopsLine", &TransportAssignmentRow::stopsLine}};
    }
};

// One passenger of a trip. The buttons (transport::PassengerButton) are the state's, one list for
// each presence.
struct TransportPassengerRow {
    qint64 studentId = 0;
    QString name;
    QString details;
    QString status;
    RowListModel *buttons = nullptr;

    // A passenger without a pupil id is known by what its row shows.
    QVariant key() const
    {
        return studentId != 0 ? QVariant::fromValue(studentId) : QVariant(QStringList{name, details});
    }
    static QList<RowRole<TransportPassengerRow>> roles()
    {
        return {{"name", &TransportPassengerRow::name},
                {"details", &TransportPassengerRow::details},
                {"status", &TransportPassengerRow::status},
                {"buttons", &TransportPassengerRow::buttons}};
    }
};

// One trip of the list. `action` is "start", "finish" or "". Its passengers are a list of their
// own, kept from one load to the next with the trip's row.
struct TransportTripRow {
    qint64 id = 0;
    QString title;
    QString schedule;
    QString details;
    QString icon;
    QString action;
    bool operable = false;
    bool expanded = false;
    std::shared_ptr<TypedRowModel<TransportPassengerRow>> passengers;

    RowListModel *passengerModel() const { return passengers.get(); }
    // A trip without an id is known by what its card shows.
    QVariant key() const { return id != 0 ? QVariant::fromValue(id) : QVariant(QStringList{title, schedule, details}); }
    static QList<RowRole<TransportTripRow>> roles()
    {
        return {{"title", &TransportTripRow::title},       {"schedule", &TransportTripRow::schedule},
                {"details", &TransportTripRow::details},   {"icon", &TransportTripRow::icon},
                {"action", &TransportTripRow::action},     {"operable", &TransportTripRow::operable},
                {"expanded", &TransportTripRow::expanded}, {"passengers", &TransportTripRow::passengerModel}};
    }
};
