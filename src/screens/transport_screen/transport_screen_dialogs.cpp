// The six dialogs with which a manager builds the network and plans trips; each write runs
// through the page's action runner.
#include "screens/transport_screen/transport_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "screens/transport_screen/transport_dialog_draft.h"
#include "screens/transport_screen/transport_dialog_rules.h"
#include "screens/transport_screen/transport_rules.h"
#include "services/api_client.h"
#include "services/detached_task.h"
#include "services/school_services_api.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtQml/QQmlEngine>

namespace {

using Session = QPointer<SessionController>;

// The session is a QPointer, checked first because the controller may be gone by the time the
// action runner calls the write; the returned JSON is awaited but not read.
QCoro::Task<> createStop(Session session, transport::StopValues stop)
{
    if (!session)
        co_return;
    // The endpoint takes the address before the name, the reverse of StopValues.
    QCoro::Task<Json> sending = session->api().schoolServices().createTransportStop(stop.address, stop.name);
    co_await std::move(sending);
}

QCoro::Task<> createVehicle(Session session, transport::VehicleValues vehicle)
{
    if (!session)
        co_return;
    // Capacity comes first in the endpoint's order, before label and registration number.
    QCoro::Task<Json> sending = session->api().schoolServices().createTransportVehicle(vehicle.capacity, vehicle.label,
                                                                                       vehicle.registrationNumber);
    co_await std::move(sending);
}

QCoro::Task<> createDriver(Session session, transport::DriverValues driver)
{
    if (!session)
        co_return;
    // userId stays empty when the dialog's "Aucun" or nothing was chosen.
    QCoro::Task<Json> sending = session->api().schoolServices().createTransportDriver(driver.licenseNumber, driver.name,
                                                                                      driver.phone, driver.userId);
    co_await std::move(sending);
}

QCoro::Task<> createRoute(Session session, transport::RouteValues route)
{
    if (!session)
        co_return;
    QCoro::Task<Json> sending =
        session->api().schoolServices().createTransportRoute(route.code, route.name, route.stopIds);
    co_await std::move(sending);
}

QCoro::Task<> assignStudent(Session session, transport::AssignmentValues assignment)
{
    if (!session)
        co_return;
    QCoro::Task<Json> sending =
        session->api().schoolServices().assignStudentTransport(assignment.dropoffStopId, assignment.pickupStopId,
                                                               assignment.routeId, assignment.studentId);
    co_await std::move(sending);
}

QCoro::Task<> createTrip(Session session, transport::TripValues trip, QDateTime scheduledAt)
{
    if (!session)
        co_return;
    QCoro::Task<MutationOutcome> sending =
        session->api().schoolServices().createTransportTrip(trip.direction, trip.driverId, trip.routeId, scheduledAt,
                                                            trip.vehicleId);
    // A trip kept offline is synced at once; the session is checked again because the controller
    // may have been destroyed during the await.
    const bool queued = (co_await std::move(sending)).queued;
    if (!queued || !session)
        co_return;
    QCoro::Task<> syncing = session->syncOfflineChanges();
    co_await std::move(syncing);
}

QVariant draftValue(TransportDialogDraft *draft)
{
    // Passed as a QObject pointer so the QML dialog can read the draft's properties and call its
    // invokables.
    return QVariant::fromValue(static_cast<QObject *>(draft));
}

} // namespace

void TransportScreenState::openDialog(const QString &which)
{
    // Ignored while a write is running or for a user who cannot manage; the flow runs detached, so
    // this returns at once.
    if (!busy() && canManage())
        quillmar::startDetached(dialogFlow(which));
}

std::optional<QString> TransportScreenState::dialogPrecondition(const QString &which) const
{
    // Stop, vehicle and driver dialogs have no precondition and always open.
    if (which == QLatin1String("route"))
        return transport::routePrecondition(stops().size());
    if (which == QLatin1String("assignment"))
        return transport::assignmentPrecondition(students().size(), routes().size());
    if (which == QLatin1String("trip"))
        return transport::tripPrecondition(routes().size(), vehicles().size(), drivers().size());
    return std::nullopt;
}

QVariantMap TransportScreenState::dialogProperties(const QString &which) const
{
    if (which == QLatin1String("driver")) {
        QVariantList accounts;
        // With at least one driver account, "Aucun" comes first with a null id so a driver can be
        // made without one; with none, the dialog gets an empty list.
        if (!driverUsers().isEmpty()) {
            accounts.append(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(nullptr)},
                                        {QStringLiteral("label"), QStringLiteral("Aucun")}});
            accounts.append(transport::options(driverUsers(), transport::driverUserLabel));
        }
        return {{QStringLiteral("accounts"), accounts}};
    }
    if (which == QLatin1String("route"))
        return {{QStringLiteral("stops"), transport::options(stops(), transport::stopLabel)}};
    if (which == QLatin1String("assignment"))
        return {{QStringLiteral("students"), transport::options(students(), transport::studentLabel)},
                {QStringLiteral("routes"), transport::options(routes(), transport::routeLabel)},
                {QStringLiteral("routeStops"), transport::routeStopOptions(routes())}};
    if (which == QLatin1String("trip"))
        return {{QStringLiteral("routes"), transport::options(routes(), transport::routeLabel)},
                {QStringLiteral("vehicles"), transport::options(vehicles(), transport::vehicleLabel)},
                {QStringLiteral("drivers"), transport::options(drivers(), transport::driverLabel)}};
    return {};
}

QCoro::Task<> TransportScreenState::dialogFlow(QString which)
{
    // Maps the short name to the QML dialog's component; any other name ends the flow.
    static const QHash<QString, QString> kDialogs{{QStringLiteral("stop"), QStringLiteral("TransportStopDialog")},
                                                  {QStringLiteral("vehicle"), QStringLiteral("TransportVehicleDialog")},
                                                  {QStringLiteral("driver"), QStringLiteral("TransportDriverDialog")},
                                                  {QStringLiteral("route"), QStringLiteral("TransportRouteDialog")},
                                                  {QStringLiteral("assignment"),
                                                   QStringLiteral("TransportAssignmentDialog")},
                                                  {QStringLiteral("trip"), QStringLiteral("TransportTripDialog")}};
    // Kept as a QPointer because the state may be destroyed while the dialog is awaited.
    const QPointer<TransportScreenState> self(this);
    const Session session = this->session();
    if (!kDialogs.contains(which) || !session)
        co_return;
    if (const std::optional<QString> refusal = dialogPrecondition(which)) {
        // A refused dialog never opens: its message shows for kSnackBarMs (4000 ms).
        SnackBars::showFor(this, *refusal, transport::kSnackBarMs);
        co_return;
    }
    // A clock set on the state wins, so tests can fix "now"; otherwise the local current time is
    // used.
    TransportDialogDraft::Clock clock = m_clock ? m_clock : [] { return QDateTime::currentDateTime(); };
    const QPointer<TransportDialogDraft> draft = new TransportDialogDraft(std::move(clock), this);
    // C++ ownership keeps the QML engine from collecting the draft; it is released through
    // deleteLater in `release`.
    QQmlEngine::setObjectOwnership(draft, QQmlEngine::CppOwnership);
    // Later: the dialog's view may still read the draft while it fades out.
    const screens::ScopeEnd release([draft] {
        // Runs on every exit, early returns included, and closes the draft so a picker still open
        // changes nothing.
        if (draft) {
            draft->close();
            draft->deleteLater();
        }
    });
    QVariantMap properties = dialogProperties(which);
    // The dialog receives the draft so it can tick stops and pick the trip's moment.
    properties.insert(QStringLiteral("draft"), draftValue(draft));
    QCoro::Task<DialogResult> dialog = screens::openDialog(this, kDialogs.value(which), std::move(properties));
    const DialogResult result = co_await std::move(dialog);
    // Either the state or the draft may have been destroyed while the dialog was open; nothing
    // more is done then.
    if (!self || !draft)
        co_return;
    // Closed before its values are read, so a late picker cannot change the moment once it is
    // taken.
    draft->close();
    // "Enregistrer" gives the values, "Annuler" false and a dismissal nothing.
    const Json values = result ? qmlvalues::toJson(*result) : Json();
    // false or a dismissal is no object, and nothing is saved.
    if (!values.is_object())
        co_return;
    // The ticked stops and the moment are handed over by value, so the save does not read the
    // draft again.
    QCoro::Task<> saving = saveDialog(which, values, draft->tickedStops(), draft->scheduledAt());
    co_await std::move(saving);
}

QCoro::Task<> TransportScreenState::saveDialog(QString which, Json values, QList<qint64> tickedStops,
                                               QDateTime scheduledAt)
{
    // Each write captures the session as a QPointer and checks it when run.
    const Session session = this->session();
    QString key;
    QString successText;
    Action write;
    // Each branch sets the busy key, success text and write only when its values are complete.
    if (which == QLatin1String("stop")) {
        if (const auto stop = transport::stopValues(values)) {
            key = QStringLiteral("create-stop");
            successText = QStringLiteral("Arrêt créé.");
            write = [session, stop = *stop] { return createStop(session, stop); };
        }
    } else if (which == QLatin1String("vehicle")) {
        if (const auto vehicle = transport::vehicleValues(values)) {
            key = QStringLiteral("create-vehicle");
            successText = QStringLiteral("Bus créé.");
            write = [session, vehicle = *vehicle] { return createVehicle(session, vehicle); };
        }
    } else if (which == QLatin1String("driver")) {
        if (const auto driver = transport::driverValues(values)) {
            key = QStringLiteral("create-driver");
            successText = QStringLiteral("Chauffeur créé.");
            write = [session, driver = *driver] { return createDriver(session, driver); };
        }
    } else if (which == QLatin1String("route")) {
        if (const auto route = transport::routeValues(values, tickedStops)) {
            key = QStringLiteral("create-route");
            successText = QStringLiteral("Ligne créée.");
            write = [session, route = *route] { return createRoute(session, route); };
        }
    } else if (which == QLatin1String("assignment")) {
        if (const auto assignment = transport::assignmentValues(values)) {
            key = QStringLiteral("assign-student");
            successText = QStringLiteral("Affectation enregistrée.");
            write = [session, assignment = *assignment] { return assignStudent(session, assignment); };
        }
    } else if (which == QLatin1String("trip")) {
        if (const auto trip = transport::tripValues(values)) {
            key = QStringLiteral("create-trip");
            successText = QStringLiteral("Trajet planifié.");
            write = [session, trip = *trip, scheduledAt] { return createTrip(session, trip, scheduledAt); };
        }
    }
    // Incomplete values close the dialog without a word and without a write.
    if (!write)
        co_return;
    // The key names the write to run() while it is in flight, e.g. "create-trip".
    QCoro::Task<> running = run(std::move(key), std::move(write), std::move(successText));
    co_await std::move(running);
}
