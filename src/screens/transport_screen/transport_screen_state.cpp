/*
 * Turns the server's transport overview into the page's row models and sends the operator's two
 * writes, trip status and passenger attendance. fetch loads the overview and returns a step that
 * stores it in m_overview, rebuilds counts, assignments and trips through showOverview, then
 * signals. Every accessor reads that stored JSON, so rows and checks follow the last overview
 * applied. changeTripStatus and markAttendance check the row and the requested action against that
 * same overview and the rules, then start a flow detached. Each flow goes through run, which holds
 * the busy key, sends, replays a queued change, reloads and reports in a snack bar.
 */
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
#include <memory>
#include <utility>

namespace {

void showSnackBar(const QObject *context, const QString &text)
{
    // Every message of the page stays for the same transport::kSnackBarMs and is tied to the given
    // context object.
    SnackBars::showFor(context, text, transport::kSnackBarMs);
}

// A trip's passengers as a list of their own: the card of a kept trip keeps it. It goes later, as
// the card that shows it may still read it while it leaves.
std::shared_ptr<TypedRowModel<TransportPassengerRow>> newPassengerList()
{
    // The deleter schedules the list with deleteLater instead of deleting it, so the last holder
    // can drop it while a card still reads it; no parent is given, so the shared pointers alone
    // decide when it goes.
    return {new TypedRowModel<TransportPassengerRow>(), [](QObject *list) { list->deleteLater(); }};
}

// A queued change is replayed at once when the server answers again; the page then reloads,
// from the cache when it still cannot reach the server.
QCoro::Task<> syncWhenQueued(QPointer<SessionController> session, bool queued)
{
    // Nothing is replayed when the server took the change at once, or when the session went away
    // during the write.
    if (!queued || !session)
        co_return;
    QCoro::Task<> syncing = session->syncOfflineChanges();
    co_await std::move(syncing);
}

// The session is held as a QPointer and the arguments by value, because the task runs detached and
// may outlive the page that started it.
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

// Load-state changes are announced through contentChanged, the signal showsSpinner follows.
TransportScreenState::TransportScreenState(QObject *parent) : LoadableScreenState(parent, {})
{
    notifyLoadStateThrough(&TransportScreenState::contentChanged);
}

TransportScreenState::~TransportScreenState() = default;

QString TransportScreenState::bannerText() const
{
    // Before the first load the rules get an empty object, so a banner is built even with no
    // overview.
    return transport::bannerText(m_overview.value_or(Json::object()));
}

bool TransportScreenState::canManage() const
{
    // Either right is false until an object overview is loaded, and only a JSON true grants it: a
    // missing key, null, 1 or the string "true" all give false.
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
    // Without an overview every list below reads from an empty object and comes out empty.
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
    // Assignments and trips sit at the top of the overview, not inside configuration; a missing or
    // non-object overview gives an empty list.
    return m_overview && m_overview->is_object() ? transport::list(m_overview->value("assignments", Json()))
                                                 : QList<Json>();
}

QList<Json> TransportScreenState::tripList() const
{
    return m_overview && m_overview->is_object() ? transport::list(m_overview->value("trips", Json())) : QList<Json>();
}

void TransportScreenState::showOverview()
{
    const auto count = [](const char *label, qsizetype value) {
        return TransportCountRow{QString::fromUtf8(label), static_cast<int>(value)};
    };
    // Five counts in a fixed order; the last is the size of the assignment list, not a count of
    // distinct students.
    m_counts.setRows({count("Arrêts", stops().size()), count("Lignes", routes().size()),
                      count("Bus", vehicles().size()), count("Chauffeurs", drivers().size()),
                      count("Élèves affectés", assignmentList().size())});

    QList<TransportAssignmentRow> assignments;
    for (const Json &assignment : assignmentList())
        assignments.append({transport::assignmentTitle(assignment), transport::assignmentRouteLine(assignment),
                            transport::stopsLine(assignment)});
    m_assignments.setRows(std::move(assignments));

    // The right is read once, so every trip row of this rebuild is judged against the same value.
    const bool operate = canOperate();
    // A copy of the current rows, so their passenger lists can be taken over by the new rows
    // instead of being replaced.
    QList<TransportTripRow> previous = m_trips.rows();
    QList<TransportTripRow> trips;
    for (const Json &trip : tripList()) {
        const QString status = transport::tripStatus(trip);
        const qint64 tripId = transport::id(trip);
        // A card is open when its trip id was expanded earlier, whatever its new position;
        // passengers is filled below.
        TransportTripRow row{tripId,
                             transport::tripTitle(trip),
                             transport::dateTimeText(trip.value("scheduled_at", Json())),
                             transport::tripDetails(trip),
                             transport::tripIcon(status),
                             transport::tripAction(operate, status),
                             transport::passengersOperable(operate, status),
                             m_expandedTrips.contains(tripId),
                             nullptr};
        // Each former list goes to one trip at most, should two trips look the same.
        const auto kept = std::find_if(previous.begin(), previous.end(), [&row](const TransportTripRow &old) {
            // Rows whose list was already taken are skipped, which is how one former list can
            // match a single trip only.
            return old.passengers && old.key() == row.key();
        });
        // std::exchange leaves null in the matched former row; a trip with no match gets a new
        // list. Lists nobody takes are released once previous and the replaced model rows are
        // gone, through deleteLater.
        row.passengers = kept != previous.end() ? std::exchange(kept->passengers, nullptr) : newPassengerList();
        QList<TransportPassengerRow> passengers;
        for (const Json &passenger : transport::list(trip.value("passengers", Json()))) {
            const QString presence = transport::passengerStatus(passenger);
            // The buttons model is shared by all passengers with the same presence, through
            // buttonsFor.
            passengers.append({transport::id(transport::member(passenger, "student")),
                               transport::passengerName(passenger), transport::passengerDetails(passenger), presence,
                               buttonsFor(presence)});
        }
        // The kept list is refilled in place, so a card already showing it sees the new passengers
        // without getting another list object.
        row.passengers->setRows(std::move(passengers));
        trips.append(std::move(row));
    }
    m_trips.setRows(std::move(trips));
}

RowListModel *TransportScreenState::buttonsFor(const QString &status)
{
    // The reference into the hash lets one lookup both find and store the model; a first call for
    // a status inserts null, which is replaced just below. Models are parented to this object and
    // never removed from the hash, so there is one per distinct status met.
    TypedRowModel<transport::PassengerButton> *&buttons = m_buttons[status];
    if (!buttons) {
        buttons = new TypedRowModel<transport::PassengerButton>(this);
        buttons->setRows(transport::passengerButtons(status));
    }
    return buttons;
}

void TransportScreenState::changeTripStatus(int tripRow, const QString &status)
{
    // The row index is checked against tripList, the same list and order showOverview built the
    // rows from, so a row maps to its JSON trip.
    const QList<Json> trips = tripList();
    if (busy() || tripRow < 0 || tripRow >= trips.size())
        return;
    const Json &trip = trips.at(tripRow);
    const QString offered = transport::tripAction(canOperate(), transport::tripStatus(trip));
    // Only the two pairs the rules can offer pass. For example, when the offered action is
    // "start", in_progress is sent but completed is dropped without a message.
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
    // Refused without a message when the right and the trip's status do not allow handling
    // passengers, or when the passenger row is outside this trip's list.
    if (!transport::passengersOperable(canOperate(), transport::tripStatus(trip)) || passengerRow < 0 ||
        passengerRow >= passengers.size())
        return;
    const Json &passenger = passengers.at(passengerRow);
    const QList<transport::PassengerButton> offered =
        transport::passengerButtons(transport::passengerStatus(passenger));
    // The action must be one of the buttons the passenger's current presence offers, the same list
    // buttonsFor shows.
    if (std::any_of(offered.cbegin(), offered.cend(),
                    [&action](const transport::PassengerButton &button) { return button.action == action; }))
        quillmar::startDetached(markAttendanceFlow(trip, passenger, action));
}

void TransportScreenState::setTripExpanded(int tripRow, bool expanded)
{
    const QList<Json> trips = tripList();
    // Unlike the writes, opening or closing a card is allowed while a write runs.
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
    // Nothing is stored here: the state changes only when the returned step runs.
    QCoro::Task<Json> loading = session->api().schoolServices().transportOverview();
    Json answer = co_await std::move(loading);
    // The signals follow showOverview, so listeners read rows already rebuilt.
    co_return [this, answer = std::move(answer)]() mutable {
        m_overview = std::move(answer);
        showOverview();
        emit overviewChanged();
        emit contentChanged();
    };
}

QCoro::Task<> TransportScreenState::run(QString key, Action action, QString successText)
{
    // self tells whether the page was destroyed during an await; each later use of this is guarded
    // by it.
    const QPointer<TransportScreenState> self(this);
    setBusyAction(key);
    // The busy key is cleared on every way out, success, refusal or any other exception, unless
    // the page is gone.
    const screens::ScopeEnd release([self, this] {
        if (self)
            setBusyAction(std::nullopt);
    });
    try {
        // Only ApiException is caught: its message goes to a snack bar and nothing reloads. Any
        // other exception reaches the caller after the key is cleared.
        QCoro::Task<> acting = action();
        co_await std::move(acting);
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(this, failure.message());
        co_return;
    }
    if (!self)
        co_return;
    // The success message waits for the reload, so it appears over rows that already show the
    // change.
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
    if (self)
        showSnackBar(this, successText);
}

QCoro::Task<> TransportScreenState::markAttendanceFlow(Json trip, Json passenger, QString action)
{
    // The ids come from the trip and passenger copies taken when the action was accepted, not from
    // the current overview.
    const qint64 studentId = transport::id(transport::member(passenger, "student"));
    const qint64 tripId = transport::id(trip);
    const QPointer<SessionController> session = this->session();
    // The lambda holds the session pointer and the ids by value, so the write does not reach back
    // into this page.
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
    // The success text depends on the status sent, as transport::tripStatusSavedText builds it.
    QCoro::Task<> running =
        run(transport::tripKey(trip, status), std::move(write), transport::tripStatusSavedText(status));
    co_await std::move(running);
}

void TransportScreenState::setBusyAction(std::optional<QString> key)
{
    // busyChanged is emitted only when assignChanged reports that the stored key changed.
    if (screens::assignChanged(m_busyAction, std::move(key)))
        emit busyChanged();
}
