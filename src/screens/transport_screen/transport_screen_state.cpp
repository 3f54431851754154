#include "screens/transport_screen/transport_screen_state.h"

#include "controllers/session_controller.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/transport_screen/transport_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/school_services_api.h"
#include "widgets/snack_bars/snack_bars.h"

#include <algorithm>

namespace {

void showSnackBar(const QString &text)
{
    SnackBars::instance()->show(text, transport::kSnackBarMs);
}

QVariantMap countRow(const char *label, qsizetype value)
{
    return {{QStringLiteral("label"), QString::fromUtf8(label)}, {QStringLiteral("value"), static_cast<int>(value)}};
}

QVariantMap passengerRow(const Json &passenger)
{
    const QString status = transport::passengerStatus(passenger);
    QVariantList buttons;
    for (const transport::PassengerButton &button : transport::passengerButtons(status))
        buttons.append(QVariantMap{{QStringLiteral("label"), button.label},
                                   {QStringLiteral("action"), button.action},
                                   {QStringLiteral("tonal"), button.tonal},
                                   {QStringLiteral("icon"), button.icon}});
    return {{QStringLiteral("name"), transport::passengerName(passenger)},
            {QStringLiteral("details"), transport::passengerDetails(passenger)},
            {QStringLiteral("status"), status},
            {QStringLiteral("buttons"), buttons}};
}

// A queued change is replayed at once when the server answers again; the page then reloads,
// from the cache when it still cannot reach the server.
QCoro::Task<> syncWhenQueued(QPointer<SessionController> session, bool queued)
{
    if (!queued || !session)
        co_return;
    QCoro::Task<> syncing = session->syncOfflineChanges();
    co_await std::move(syncing);
}

QCoro::Task<> sendAttendance(QPointer<SessionController> session, QString action, qint64 studentId, qint64 tripId)
{
    if (!session)
        co_return;
    QCoro::Task<MutationOutcome> sending =
        session->api().schoolServices().markTransportAttendance(action, studentId, tripId);
    const bool queued = (co_await std::move(sending)).queued;
    QCoro::Task<> syncing = syncWhenQueued(session, queued);
    co_await std::move(syncing);
}

QCoro::Task<> sendTripStatus(QPointer<SessionController> session, QString status, qint64 tripId)
{
    if (!session)
        co_return;
    QCoro::Task<MutationOutcome> sending = session->api().schoolServices().updateTransportTripStatus(status, tripId);
    const bool queued = (co_await std::move(sending)).queued;
    QCoro::Task<> syncing = syncWhenQueued(session, queued);
    co_await std::move(syncing);
}

} // namespace

TransportScreenState::TransportScreenState(QObject *parent) : LoadableScreenState(parent, {})
{
    notifyLoadStateThrough(&TransportScreenState::contentChanged);
}

TransportScreenState::~TransportScreenState() = default;

QString TransportScreenState::bannerText() const
{
    return transport::bannerText(m_overview.value_or(Json::object()));
}

bool TransportScreenState::canManage() const
{
    if (!m_overview || !m_overview->is_object())
        return false;
    const Json value = m_overview->value("can_manage", Json());
    return value.is_boolean() && value.get<bool>();
}

bool TransportScreenState::canOperate() const
{
    if (!m_overview || !m_overview->is_object())
        return false;
    const Json value = m_overview->value("can_operate", Json());
    return value.is_boolean() && value.get<bool>();
}

Json TransportScreenState::configuration() const
{
    return m_overview ? transport::member(*m_overview, "configuration") : Json::object();
}

QList<Json> TransportScreenState::stops() const
{
    return transport::list(configuration().value("stops", Json()));
}

QList<Json> TransportScreenState::routes() const
{
    return transport::list(configuration().value("routes", Json()));
}

QList<Json> TransportScreenState::vehicles() const
{
    return transport::list(configuration().value("vehicles", Json()));
}

QList<Json> TransportScreenState::drivers() const
{
    return transport::list(configuration().value("drivers", Json()));
}

QList<Json> TransportScreenState::students() const
{
    return transport::list(configuration().value("students", Json()));
}

QList<Json> TransportScreenState::driverUsers() const
{
    return transport::list(configuration().value("driver_users", Json()));
}

QList<Json> TransportScreenState::assignmentList() const
{
    return m_overview && m_overview->is_object() ? transport::list(m_overview->value("assignments", Json()))
                                                 : QList<Json>();
}

QList<Json> TransportScreenState::tripList() const
{
    return m_overview && m_overview->is_object() ? transport::list(m_overview->value("trips", Json())) : QList<Json>();
}

QVariantList TransportScreenState::counts() const
{
    return {countRow("Arrêts", stops().size()), countRow("Lignes", routes().size()), countRow("Bus", vehicles().size()),
            countRow("Chauffeurs", drivers().size()), countRow("Élèves affectés", assignmentList().size())};
}

QVariantList TransportScreenState::assignments() const
{
    QVariantList rows;
    for (const Json &assignment : assignmentList())
        rows.append(QVariantMap{{QStringLiteral("title"), transport::assignmentTitle(assignment)},
                                {QStringLiteral("routeLine"), transport::assignmentRouteLine(assignment)},
                                {QStringLiteral("stopsLine"), transport::stopsLine(assignment)}});
    return rows;
}

QVariantList TransportScreenState::trips() const
{
    const bool operate = canOperate();
    QVariantList rows;
    for (const Json &trip : tripList()) {
        const QString status = transport::tripStatus(trip);
        QVariantList passengers;
        for (const Json &passenger : transport::list(trip.value("passengers", Json())))
            passengers.append(passengerRow(passenger));
        rows.append(
            QVariantMap{{QStringLiteral("title"), transport::tripTitle(trip)},
                        {QStringLiteral("schedule"), transport::dateTimeText(trip.value("scheduled_at", Json()))},
                        {QStringLiteral("details"), transport::tripDetails(trip)},
                        {QStringLiteral("icon"), transport::tripIcon(status)},
                        {QStringLiteral("action"), transport::tripAction(operate, status)},
                        {QStringLiteral("operable"), transport::passengersOperable(operate, status)},
                        {QStringLiteral("expanded"), m_expandedTrips.contains(transport::id(trip))},
                        {QStringLiteral("passengers"), passengers}});
    }
    return rows;
}

void TransportScreenState::changeTripStatus(int tripRow, const QString &status)
{
    const QList<Json> trips = tripList();
    if (busy() || tripRow < 0 || tripRow >= trips.size())
        return;
    const Json &trip = trips.at(tripRow);
    const QString offered = transport::tripAction(canOperate(), transport::tripStatus(trip));
    const bool allowed = (offered == QLatin1String("start") && status == QLatin1String("in_progress")) ||
                         (offered == QLatin1String("finish") && status == QLatin1String("completed"));
    if (allowed)
        quillmar::startDetached(changeTripStatusFlow(trip, status));
}

void TransportScreenState::markAttendance(int tripRow, int passengerRow, const QString &action)
{
    const QList<Json> trips = tripList();
    if (busy() || tripRow < 0 || tripRow >= trips.size())
        return;
    const Json &trip = trips.at(tripRow);
    const QList<Json> passengers = transport::list(trip.value("passengers", Json()));
    if (!transport::passengersOperable(canOperate(), transport::tripStatus(trip)) || passengerRow < 0 ||
        passengerRow >= passengers.size())
        return;
    const Json &passenger = passengers.at(passengerRow);
    const QList<transport::PassengerButton> offered =
        transport::passengerButtons(transport::passengerStatus(passenger));
    if (std::any_of(offered.cbegin(), offered.cend(),
                    [&action](const transport::PassengerButton &button) { return button.action == action; }))
        quillmar::startDetached(markAttendanceFlow(trip, passenger, action));
}

void TransportScreenState::setTripExpanded(int tripRow, bool expanded)
{
    const QList<Json> trips = tripList();
    if (tripRow < 0 || tripRow >= trips.size())
        return;
    // A trip without an id cannot be found again in the next overview: its card is not remembered.
    const qint64 tripId = transport::id(trips.at(tripRow));
    if (tripId == 0)
        return;
    if (expanded)
        m_expandedTrips.insert(tripId);
    else
        m_expandedTrips.remove(tripId);
}

QCoro::Task<LoadableScreenState::Apply> TransportScreenState::fetch(QPointer<SessionController> session,
                                                                    const screens::LoadTracker::Load &)
{
    QCoro::Task<Json> loading = session->api().schoolServices().transportOverview();
    Json answer = co_await std::move(loading);
    co_return [this, answer = std::move(answer)]() mutable {
        m_overview = std::move(answer);
        emit overviewChanged();
        emit contentChanged();
    };
}

QCoro::Task<> TransportScreenState::run(QString key, Action action, QString successText)
{
    const QPointer<TransportScreenState> self(this);
    setBusyAction(key);
    const screens::ScopeEnd release([self, this] {
        if (self)
            setBusyAction(std::nullopt);
    });
    try {
        QCoro::Task<> acting = action();
        co_await std::move(acting);
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
        co_return;
    }
    if (!self)
        co_return;
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
    if (self)
        showSnackBar(successText);
}

QCoro::Task<> TransportScreenState::markAttendanceFlow(Json trip, Json passenger, QString action)
{
    const qint64 studentId = transport::id(transport::member(passenger, "student"));
    const qint64 tripId = transport::id(trip);
    const QPointer<SessionController> session = this->session();
    Action write = [session, action, studentId, tripId] { return sendAttendance(session, action, studentId, tripId); };
    QCoro::Task<> running =
        run(transport::attendanceKey(passenger, action), std::move(write), QStringLiteral("Pointage enregistré."));
    co_await std::move(running);
}

QCoro::Task<> TransportScreenState::changeTripStatusFlow(Json trip, QString status)
{
    const qint64 tripId = transport::id(trip);
    const QPointer<SessionController> session = this->session();
    Action write = [session, status, tripId] { return sendTripStatus(session, status, tripId); };
    QCoro::Task<> running =
        run(transport::tripKey(trip, status), std::move(write), transport::tripStatusSavedText(status));
    co_await std::move(running);
}

void TransportScreenState::setBusyAction(std::optional<QString> key)
{
    if (screens::assignChanged(m_busyAction, std::move(key)))
        emit busyChanged();
}
