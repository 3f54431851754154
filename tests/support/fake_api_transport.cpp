// School transport: the network, the trips and the boarding on them.
#include "support/fake_api.h"

#include "support/fake_api_util.h"

using namespace fake_api;

namespace {

// Admins and supervisors count as managers. This gates every creation below and chooses the
// manager profile in the overview.
bool manages(const FakeApi::Call &call)
{
    return call.hasRole("ROLE_ADMIN") || call.hasRole("ROLE_SURVEILLANT");
}

// A null record gives an empty object, so a broken reference shows up as {} instead of failing.
Json named(const Json *item, const char *member)
{
    return item ? Json{{"id", (*item)["id"]}, {member, (*item)[member]}} : Json::object();
}

} // namespace

void FakeApi::routeTransport()
{
    const auto stopRef = [this](const Json &id) {
        // Ids that are not integers, such as a null pickup stop, resolve to an empty object.
        const Json *stop = id.is_number_integer() ? byId(m_data["transport"]["stops"], id.get<qint64>()) : nullptr;
        return named(stop, "name");
    };
    const auto studentName = [this](const Json &id) {
        // Keeps only the id and name from studentRef.
        const Json ref = studentRef(id.get<qint64>());
        return Json{{"id", ref["id"]}, {"name", ref["name"]}};
    };
    const auto routeRef = [this](const Json &id) {
        const Json *route = byId(m_data["transport"]["routes"], id.get<qint64>());
        return route ? Json{{"id", (*route)["id"]}, {"code", (*route)["code"]}, {"name", (*route)["name"]}}
                     : Json::object();
    };
    // Returns the first assignment of the pupil. The pointer points into m_data and is only valid
    // until the assignments array changes.
    const auto assignmentOf = [this](const Json &studentId) -> const Json * {
        for (const Json &assignment : m_data["transport"]["assignments"]) {
            if (assignment["student_id"] == studentId)
                return &assignment;
        }
        return nullptr;
    };

    // The helpers are captured by copy, and each still refers to m_data through this.
    on("GET", QStringLiteral("/api/transport"), [=, this](Call &call) {
        const Json &network = m_data["transport"];
        const QList<qint64> visible = visibleStudentIds(call);
        const bool driver = call.hasRole("ROLE_CHAUFFEUR");
        Json assignments = Json::array();
        for (const Json &assignment : network["assignments"]) {
            // Assignments are kept only for pupils the caller can see.
            if (!visible.contains(assignment["student_id"].get<qint64>()))
                continue;
            assignments.push_back(Json{{"id", assignment["id"]},
                                       {"student", studentName(assignment["student_id"])},
                                       {"route", routeRef(assignment["route_id"])},
                                       {"pickup_stop", stopRef(assignment["pickup_stop_id"])},
                                       {"dropoff_stop", stopRef(assignment["dropoff_stop_id"])}});
        }
        Json trips = Json::array();
        for (const Json &trip : network["trips"]) {
            const Json *driverRow = byId(m_data["transport"]["drivers"], trip["driver_id"].get<qint64>());
            // A driver only sees trips whose driver row links to their own user id, so trips with
            // an unknown driver are hidden from drivers. Other callers see every trip.
            if (driver && (!driverRow || (*driverRow)["user_id"] != (*call.user)["id"]))
                continue;
            Json passengers = Json::array();
            for (const Json &passenger : trip["passengers"]) {
                // Drivers see every passenger of their trips. Other callers see only visible
                // pupils, so a trip may appear with an empty passenger list.
                if (!visible.contains(passenger["student_id"].get<qint64>()) && !driver)
                    continue;
                // Stops come from the pupil's current assignment, not from the trip, so
                // reassigning a pupil changes how past trips are displayed.
                const Json *assignment = assignmentOf(passenger["student_id"]);
                passengers.push_back(
                    Json{{"id", passenger["id"]},
                         {"status", passenger["status"]},
                         {"student", studentName(passenger["student_id"])},
                         {"pickup_stop", assignment ? stopRef((*assignment)["pickup_stop_id"]) : Json::object()},
                         {"dropoff_stop", assignment ? stopRef((*assignment)["dropoff_stop_id"]) : Json::object()}});
            }
            trips.push_back(
                Json{{"id", trip["id"]},
                     {"status", trip["status"]},
                     {"direction", trip["direction"]},
                     {"scheduled_at", trip["scheduled_at"]},
                     {"route", routeRef(trip["route_id"])},
                     {"vehicle",
                      named(byId(m_data["transport"]["vehicles"], trip["vehicle_id"].get<qint64>()), "label")},
                     {"driver", named(driverRow, "name")},
                     {"passengers", passengers}});
        }
        Json students = Json::array();
        for (const qint64 id : visible)
            students.push_back(studentName(id));
        Json driverUsers = Json::array();
        for (const Json &user : m_data["users"]) {
            // Driver accounts are users whose first role is the driver role. The name is the first
            // name and last name joined by a space.
            if (user["roles"][0] == "ROLE_CHAUFFEUR")
                driverUsers.push_back(
                    Json{{"id", user["id"]},
                         {"name", user["first_name"].get<std::string>() + ' ' + user["last_name"].get<std::string>()}});
        }
        // A line lists its stops as the dialogs read them: the stop's id, its place and its name.
        Json routes = Json::array();
        // Each route is copied by value, so rewriting its stops does not touch the stored route. A
        // stop id that does not resolve gives a null name.
        for (Json route : network["routes"]) {
            Json stops = Json::array();
            for (const Json &stop : route.value("stops", Json::array())) {
                const Json ref = stopRef(stop.value("stop_id", Json()));
                stops.push_back(Json{{"id", stop.value("stop_id", Json())},
                                     {"position", stop.value("position", Json())},
                                     {"name", ref.value("name", Json())}});
            }
            route["stops"] = std::move(stops);
            routes.push_back(std::move(route));
        }
        const bool manager = manages(call);
        // The manager profile wins over driver, so a user holding both roles is reported as
        // manager.
        return envelope(Json{{"profile", manager  ? "manager"
                                         : driver ? "driver"
                                                  : "family"},
                             {"can_manage", manager},
                             {"can_operate", manager || driver},
                             {"configuration",
                              {{"stops", network["stops"]},
                               {"routes", routes},
                               {"vehicles", network["vehicles"]},
                               {"drivers", network["drivers"]},
                               {"students", students},
                               {"driver_users", driverUsers}}},
                             {"assignments", assignments},
                             {"trips", trips}});
    });

    on(
        "POST", QStringLiteral("/api/transport/trips"),
        [this](Call &call) {
        if (!manages(call))
            forbidden();
        Json &network = m_data["transport"];
        const qint64 route = requiredId(call.body, "route_id", QStringLiteral("La ligne est obligatoire."));
        const qint64 vehicle = requiredId(call.body, "vehicle_id", QStringLiteral("Le car est obligatoire."));
        const qint64 driver = requiredId(call.body, "driver_id", QStringLiteral("Le chauffeur est obligatoire."));
        const QString scheduledAt = required(call.body, "scheduled_at", QStringLiteral("L’horaire est obligatoire."));
        // Route, vehicle and driver only have to exist; none of them is checked against an
        // establishment.
        if (!byId(network["routes"], route) || !byId(network["vehicles"], vehicle) || !byId(network["drivers"], driver))
            invalid(QStringLiteral("Ligne, car ou chauffeur introuvable."));
        Json passengers = Json::array();
        // Passengers are a snapshot of the route's assignments at creation time, and later
        // assignments do not join existing trips. Each passenger takes its own id before the trip
        // takes its id.
        for (const Json &assignment : network["assignments"]) {
            if (assignment["route_id"] == route)
                passengers.push_back(
                    Json{{"id", nextId()}, {"student_id", assignment["student_id"]}, {"status", "waiting"}});
        }
        Json trip{{"id", nextId()},
                  {"route_id", route},
                  {"vehicle_id", vehicle},
                  {"driver_id", driver},
                  {"direction", call.body.value("direction", "pickup")},
                  {"scheduled_at", json::toStd(scheduledAt)},
                  {"status", "planned"},
                  {"passengers", passengers}};
        network["trips"].push_back(trip);
        return envelope(trip);
        },
        201);

    on("POST", QStringLiteral("/api/transport/trips/{}/attendance"), [this](Call &call) {
        Json *trip = byId(m_data["transport"]["trips"], call.param(0));
        if (!trip)
            notFound(QStringLiteral("Trajet introuvable."));
        // The closed check comes before the action is validated, so a closed trip reports
        // trip_closed even for an unknown action.
        if ((*trip)["status"] == "completed" || (*trip)["status"] == "cancelled")
            conflict(QStringLiteral("trip_closed"), QStringLiteral("Ce trajet est clôturé."), *trip);
        const QString action = textOf(call.body, "action");
        if (action != QLatin1String("boarded") && action != QLatin1String("absent") &&
            action != QLatin1String("alighted"))
            invalid(QStringLiteral("Pointage inconnu."));
        const qint64 student = requiredId(call.body, "student_id", QStringLiteral("L’élève est obligatoire."));
        // Only the first passenger row of the pupil is updated, and it gets a fresh timestamp.
        for (Json &passenger : (*trip)["passengers"]) {
            if (passenger["student_id"] == student) {
                passenger["status"] = json::toStd(action);
                passenger["updated_at"] = json::toStd(nowText());
                return envelope(passenger);
            }
        }
        // Reached only when no passenger on the trip matches the pupil.
        invalid(QStringLiteral("Cet élève n’est pas inscrit sur ce trajet."));
    });

    on("PATCH", QStringLiteral("/api/transport/trips/{}/status"), [this](Call &call) {
        Json *trip = byId(m_data["transport"]["trips"], call.param(0));
        if (!trip)
            notFound(QStringLiteral("Trajet introuvable."));
        static const QStringList kStatuses{QStringLiteral("planned"), QStringLiteral("in_progress"),
                                           QStringLiteral("completed"), QStringLiteral("cancelled")};
        const QString status = textOf(call.body, "status");
        // The status is validated before the closed check. Completed and cancelled are final, but
        // any other move is allowed, for example from in_progress back to planned.
        if (!kStatuses.contains(status))
            invalid(QStringLiteral("Statut de trajet inconnu."));
        if ((*trip)["status"] == "completed" || (*trip)["status"] == "cancelled")
            conflict(QStringLiteral("trip_closed"), QStringLiteral("Ce trajet est clôturé."), *trip);
        (*trip)["status"] = json::toStd(status);
        return envelope(*trip);
    });

    // The network: each creation appears in the next overview.
    const auto configuration = [this](const char *list, std::function<Json(Call &)> build) {
        return [this, list, build](Call &call) {
            if (!manages(call))
                forbidden();
            Json item = build(call);
            item["id"] = nextId();
            m_data["transport"][list].push_back(item);
            return envelope(item);
        };
    };
    on("POST", QStringLiteral("/api/transport/stops"),
       configuration(
           "stops",
           [](Call &call) {
        return Json{{"name",
                     json::toStd(required(call.body, "name", QStringLiteral("Le nom de l’arrêt est obligatoire.")))},
                    {"address", json::toStd(textOf(call.body, "address"))}};
           }),
       201);
    on("POST", QStringLiteral("/api/transport/vehicles"),
       configuration(
           "vehicles",
           [](Call &call) {
        // The capacity is read with requiredId, so it must be an integer. It is checked before the
        // label and registration number.
        const qint64 capacity = requiredId(call.body, "capacity", QStringLiteral("La capacité est obligatoire."));
        if (capacity <= 0)
            invalid(QStringLiteral("La capacité doit être positive."));
        return Json{{"label",
                     json::toStd(required(call.body, "label", QStringLiteral("Le nom du car est obligatoire.")))},
                    {"registration_number",
                     json::toStd(required(call.body, "registration_number",
                                          QStringLiteral("L’immatriculation est obligatoire.")))},
                    {"capacity", capacity}};
           }),
       201);
    on("POST", QStringLiteral("/api/transport/drivers"),
       configuration(
           "drivers",
           [](Call &call) {
        // user_id is optional. It links the driver to a user account, and that link is what limits
        // a driver's trip list in the overview.
        return Json{{"name", json::toStd(required(call.body, "name", QStringLiteral("Le nom est obligatoire.")))},
                    {"phone", json::toStd(textOf(call.body, "phone"))},
                    {"license_number", json::toStd(textOf(call.body, "license_number"))},
                    {"user_id", call.body.value("user_id", Json())}};
           }),
       201);
    on("POST", QStringLiteral("/api/transport/routes"),
       configuration(
           "routes",
           [this](Call &call) {
        Json stops = call.body.value("stops", Json::array());
        // Each stop must be an object whose stop_id names an existing stop; an object with no
        // stop_id is looked up as id 0. Stops are checked before code and name, and then stored
        // exactly as sent.
        for (const Json &stop : stops) {
            if (!stop.is_object() || !byId(m_data["transport"]["stops"], stop.value("stop_id", qint64(0))))
                invalid(QStringLiteral("Arrêt introuvable."));
        }
        return Json{{"code", json::toStd(required(call.body, "code", QStringLiteral("Le code est obligatoire.")))},
                    {"name", json::toStd(required(call.body, "name", QStringLiteral("Le nom est obligatoire.")))},
                    {"stops", stops}};
           }),
       201);
    on("POST", QStringLiteral("/api/transport/assignments"),
       configuration(
           "assignments",
           [this](Call &call) {
        const qint64 student = requiredId(call.body, "student_id", QStringLiteral("L’élève est obligatoire."));
        const qint64 route = requiredId(call.body, "route_id", QStringLiteral("La ligne est obligatoire."));
        if (!visibleStudentIds(call).contains(student) || !byId(m_data["transport"]["routes"], route))
            invalid(QStringLiteral("Élève ou ligne introuvable."));
        Json &assignments = m_data["transport"]["assignments"];
        // The pupil's first existing assignment is removed, so posting again replaces it. The
        // replacement is appended with a new id.
        for (auto it = assignments.begin(); it != assignments.end(); ++it) {
            if ((*it)["student_id"] == student) {
                assignments.erase(it);
                break;
            }
        }
        // Pickup and dropoff stops are not validated. When absent they are stored as null and
        // shown as empty objects in the overview.
        return Json{{"student_id", student},
                    {"route_id", route},
                    {"pickup_stop_id", call.body.value("pickup_stop_id", Json())},
                    {"dropoff_stop_id", call.body.value("dropoff_stop_id", Json())}};
           }),
       201);
}
