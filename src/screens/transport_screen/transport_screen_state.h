#pragma once

#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "screens/transport_screen/transport_rows.h"
#include "screens/transport_screen/transport_rules.h"
#include "services/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The school-transport page: the server decides who manages the network, who drives (starts
// and finishes trips, checks passengers in and out, also without a connection) and who only
// reads. Loads when its properties are set and on every pull; it does not follow the session.
// One write runs at a time: while its key is set, every action of the page is refused.
class QUILLMAR_EXPORT TransportScreenState : public LoadableScreenState {
    Q_OBJECT
    // The key of the write under way; empty when none runs.
    Q_PROPERTY(QString busyAction READ busyAction NOTIFY busyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The spinner stands alone until the first overview arrives.
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY contentChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY overviewChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY overviewChanged)
    Q_PROPERTY(bool canOperate READ canOperate NOTIFY overviewChanged)
    // TransportCountRow: stops, lines, buses, drivers and assigned pupils.
    Q_PROPERTY(RowListModel *counts READ countModel CONSTANT)
    // TransportAssignmentRow in the server's order.
    Q_PROPERTY(RowListModel *assignments READ assignmentModel CONSTANT)
    // TransportTripRow in the server's order.
    Q_PROPERTY(RowListModel *trips READ tripModel CONSTANT)
    QML_ELEMENT

public:
    // One write of the page; it throws ApiException when the server refused it.
    using Action = std::function<QCoro::Task<>()>;

    explicit TransportScreenState(QObject *parent = nullptr);
    ~TransportScreenState() override;

    QString busyAction() const { return m_busyAction.value_or(QString()); }
    bool busy() const { return m_busyAction.has_value(); }
    bool showsSpinner() const { return loading() && !m_overview; }
    QString bannerText() const;
    bool canManage() const;
    bool canOperate() const;
    RowListModel *countModel() { return &m_counts; }
    RowListModel *assignmentModel() { return &m_assignments; }
    RowListModel *tripModel() { return &m_trips; }
    const QList<TransportCountRow> &counts() const { return m_counts.rows(); }
    const QList<TransportAssignmentRow> &assignments() const { return m_assignments.rows(); }
    const QList<TransportTripRow> &trips() const { return m_trips.rows(); }

    const std::optional<Json> &overview() const { return m_overview; }
    Json configuration() const;
    QList<Json> stops() const;
    QList<Json> routes() const;
    QList<Json> vehicles() const;
    QList<Json> drivers() const;
    QList<Json> students() const;
    QList<Json> driverUsers() const;
    QList<Json> assignmentList() const;
    QList<Json> tripList() const;

    // The operator's writes on the trip of that row; refused while another write runs.
    Q_INVOKABLE void changeTripStatus(int tripRow, const QString &status);
    Q_INVOKABLE void markAttendance(int tripRow, int passengerRow, const QString &action);
    // A card remembers being open across the reloads that rebuild it, whatever its new row.
    Q_INVOKABLE void setTripExpanded(int tripRow, bool expanded);
    // Opens one of the manager's dialogs: "stop", "vehicle", "driver", "route", "assignment" or
    // "trip"; refused while a write runs.
    Q_INVOKABLE void openDialog(const QString &which);
    // Tests fix the time the trip dialog starts from; the system clock otherwise.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The operations themselves, for the actions above and for tests that await them.
    // Runs one write under `key`, then reloads and shows `successText`; a refused write shows
    // the server's message instead and reloads nothing.
    QCoro::Task<> run(QString key, Action action, QString successText);
    QCoro::Task<> markAttendanceFlow(Json trip, Json passenger, QString action);
    QCoro::Task<> changeTripStatusFlow(Json trip, QString status);
    QCoro::Task<> dialogFlow(QString which);
    // Sends what a dialog closed with, when it is complete; nothing otherwise.
    QCoro::Task<> saveDialog(QString which, Json values, QList<qint64> tickedStops, QDateTime scheduledAt);

signals:
    void contentChanged();
    void overviewChanged();
    void busyChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    void setBusyAction(std::optional<QString> key);
    std::optional<QString> dialogPrecondition(const QString &which) const;
    QVariantMap dialogProperties(const QString &which) const;
    // The rows of the overview just loaded.
    void showOverview();
    // The buttons of a passenger of that presence, made once.
    RowListModel *buttonsFor(const QString &status);

    std::optional<Json> m_overview;
    std::optional<QString> m_busyAction;
    // By trip id, not by row: a reload that adds or reorders trips must not open another card.
    QSet<qint64> m_expandedTrips;
    std::function<QDateTime()> m_clock;
    TypedRowModel<TransportCountRow> m_counts{this};
    TypedRowModel<TransportAssignmentRow> m_assignments{this};
    TypedRowModel<TransportTripRow> m_trips{this};
    QHash<QString, TypedRowModel<transport::PassengerButton> *> m_buttons;
};
