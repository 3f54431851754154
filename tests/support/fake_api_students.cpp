// Pupils, classes, reference data and registrations with their conflicts.
#include "support/fake_api.h"

#include "support/fake_api_util.h"

using namespace fake_api;

// Registers the fake server's handlers for pupils, classes, reference data and registrations. Each
// handler is bound with on() to a method and a path pattern whose {} parts are read back through
// call.param, and some are given 201 as their success status. All handlers read and change the
// shared m_data store, so a pupil or registration posted by one call shows up in later lists. What
// a caller may see comes from visibleStudentIds and from comparing each record's establishment_id
// with call.establishmentId. Helpers such as notFound, invalid, forbidden and conflict end a
// handler, and the code after them relies on their not returning.
void FakeApi::routeStudents()
{
    on("GET", QStringLiteral("/api/students"), [this](Call &call) {
        Json shown = Json::array();
        // The visible ids are worked out once per request and not once per pupil in the loop.
        const QList<qint64> visible = visibleStudentIds(call);
        for (const Json &student : m_data["students"]) {
            if (visible.contains(student["id"].get<qint64>()))
                shown.push_back(studentJson(student));
        }
        return listAnswer(call, shown, 25);
    });

    on("GET", QStringLiteral("/api/students/{}"), [this](Call &call) {
        // A pupil outside the caller's visible set gets the same not-found answer as an unknown
        // id. The dereference below relies on that check having passed.
        if (!visibleStudentIds(call).contains(call.param(0)))
            notFound(QStringLiteral("Élève introuvable."));
        return envelope(studentJson(*byId(m_data["students"], call.param(0))));
    });

    on(
        "POST", QStringLiteral("/api/students"),
        [this](Call &call) {
        // Parents and pupils are refused before any field is read, so they get forbidden even when
        // the body is incomplete.
        if (call.hasRole("ROLE_PARENT") || call.hasRole("ROLE_ELEVE"))
            forbidden();
        // Fields are checked in this order, so when several are missing only the first one is
        // reported.
        const QString matricule = required(call.body, "matricule", QStringLiteral("Le matricule est obligatoire."));
        const QString lastName = required(call.body, "last_name", QStringLiteral("Le nom est obligatoire."));
        const QString firstName = required(call.body, "first_name", QStringLiteral("Le prénom est obligatoire."));
        const qint64 classId = requiredId(call.body, "class_id", QStringLiteral("La classe est obligatoire."));
        const Json *schoolClass = byId(m_data["classes"], classId);
        // A class from another establishment is rejected exactly like a class id that does not
        // exist.
        if (!schoolClass || (*schoolClass)["establishment_id"] != call.establishmentId)
            invalid(QStringLiteral("Classe introuvable dans cet établissement."));
        // Matricules must be unique across every stored pupil, whatever its establishment. The
        // conflict carries the pupil that already has the matricule.
        for (const Json &student : m_data["students"]) {
            if (student["matricule"] == json::toStd(matricule))
                conflict(QStringLiteral("duplicate_matricule"), QStringLiteral("Ce matricule est déjà attribué."),
                         studentJson(student));
        }
        // gender and birth_date are stored as sent, or as null when absent. The establishment
        // comes from the call, never from the body.
        Json student{{"id", nextId()},
                     {"matricule", json::toStd(matricule)},
                     {"last_name", json::toStd(lastName)},
                     {"first_name", json::toStd(firstName)},
                     {"gender", call.body.value("gender", Json())},
                     {"birth_date", call.body.value("birth_date", Json())},
                     {"class_id", classId},
                     {"establishment_id", call.establishmentId}};
        // New pupils are appended, so they come last in the list.
        m_data["students"].push_back(student);
        return envelope(studentJson(student));
        },
        201);

    on("GET", QStringLiteral("/api/classes"), [this](Call &call) {
        Json shown = Json::array();
        for (const Json &schoolClass : m_data["classes"]) {
            // Classes are filtered by the caller's establishment and returned whole, without going
            // through listAnswer.
            if (schoolClass["establishment_id"] == call.establishmentId)
                shown.push_back(classJson(schoolClass));
        }
        return envelope(shown);
    });

    on("GET", QStringLiteral("/api/reference-data"), [this](Call &call) {
        Json teachings = Json::array();
        for (const Json &schoolClass : m_data["classes"]) {
            if (schoolClass["establishment_id"] != call.establishmentId)
                continue;
            // Each class gets two teachings, one for subject 1 and one for subject 2, with id
            // class id × 10 + subject; for example, class 3 gives 31 and 32. Both subjects must
            // exist in m_data because their lookup is dereferenced.
            for (const qint64 subject : {1, 2}) {
                teachings.push_back(Json{{"id", schoolClass["id"].get<qint64>() * 10 + subject},
                                         {"group_class",
                                          {{"id", schoolClass["id"]},
                                           {"name", schoolClass["name"]},
                                           {"class", {{"id", schoolClass["id"]}}}}},
                                         {"subject", *byId(m_data["subjects"], subject)},
                                         {"teacher", {{"id", 4}, {"name", "Serge Amani"}}}});
            }
        }
        Json recipients = Json::array();
        for (const Json &user : m_data["users"]) {
            // Recipients are every other user attached to the caller's establishment. Each one's
            // profile is its first role.
            if (user["id"] != (*call.user)["id"] && jsonListHas(user["establishment_ids"], call.establishmentId)) {
                recipients.push_back(Json{{"id", user["id"]},
                                          {"first_name", user["first_name"]},
                                          {"last_name", user["last_name"]},
                                          {"identifier", user["identifier"]},
                                          {"profile", user["roles"][0]}});
            }
        }
        Json fees = Json::array();
        // Fees are read through the same records as the fees endpoint, kept only for this
        // establishment and cut down to id, type and amount.
        for (const Json &fee : records(QStringLiteral("/api/fees"))) {
            if (fee["establishment_id"] == call.establishmentId)
                fees.push_back(Json{{"id", fee["id"]}, {"type", fee["type"]}, {"amount", fee["amount"]}});
        }
        // Academic years and subjects are returned as stored, while evaluation types and periods
        // are fixed lists.
        return envelope(Json{{"teachings", teachings},
                             {"recipients", recipients},
                             {"fees", fees},
                             {"academic_years", m_data["academic_years"]},
                             {"subjects", m_data["subjects"]},
                             {"evaluation_types", Json::array({{{"id", 1}, {"label", "Devoir surveillé"}},
                                                               {{"id", 2}, {"label", "Interrogation"}}})},
                             {"academic_periods", Json::array({{{"id", 1}, {"label", "Trimestre 1"}},
                                                               {{"id", 2}, {"label", "Trimestre 2"}},
                                                               {{"id", 3}, {"label", "Trimestre 3"}}})}});
    });

    // Registrations are listed without any filtering by establishment or visibility.
    on("GET", QStringLiteral("/api/registrations"),
       [this](Call &call) { return listAnswer(call, m_data["registrations"], 50); });

    // One active registration per pupil and year: a second one is a conflict that names the
    // server's registration, so the client can settle it.
    on(
        "POST", QStringLiteral("/api/registrations"),
        [this](Call &call) {
        const qint64 studentId = requiredId(call.body, "student_id", QStringLiteral("L’élève est obligatoire."));
        const qint64 classId = requiredId(call.body, "class_id", QStringLiteral("La classe est obligatoire."));
        const Json *schoolClass = byId(m_data["classes"], classId);
        // The pupil must be visible to the caller and the class must belong to the caller's
        // establishment. Both failures give the same message.
        if (!visibleStudentIds(call).contains(studentId) || !schoolClass ||
            (*schoolClass)["establishment_id"] != call.establishmentId)
            invalid(QStringLiteral("Élève ou classe introuvable dans cet établissement."));
        // The comparison uses the server's current academicYear(), not anything in the body. The
        // check runs whatever status the new registration asks for.
        for (const Json &registration : m_data["registrations"]) {
            if (registration["student"]["id"] == studentId && registration["status"] == "actif" &&
                registration["academic_year"] == json::toStd(academicYear()))
                conflict(QStringLiteral("registration_conflict"),
                         QStringLiteral("Cet élève a déjà une inscription active pour ") + academicYear() + u'.',
                         registration);
        }
        // type and status default to inscription and actif, and the date defaults to today. The
        // academic year is always the server's current one.
        Json registration{{"id", nextId()},
                          {"student", studentRef(studentId)},
                          {"class", {{"id", classId}, {"name", (*schoolClass)["name"]}}},
                          {"registration_date", call.body.value("registration_date", json::toStd(todayText()))},
                          {"type", call.body.value("type", "inscription")},
                          {"status", call.body.value("status", "actif")},
                          {"academic_year", json::toStd(academicYear())},
                          {"establishment_id", call.establishmentId}};
        // Registrations are inserted at the front, so the newest comes first in the list, unlike
        // pupils, which are appended.
        m_data["registrations"].insert(m_data["registrations"].begin(), registration);
        return envelope(registration);
        },
        201);

    // keep_server leaves the stored registration unchanged and returns it. merge_local overwrites
    // it with the client's values. Any other strategy is rejected.
    on("POST", QStringLiteral("/api/registrations/{}/resolve-conflict"), [this](Call &call) {
        Json *registration = byId(m_data["registrations"], call.param(0));
        if (!registration || (*registration)["establishment_id"] != call.establishmentId)
            notFound(QStringLiteral("Inscription introuvable."));
        const QString strategy = textOf(call.body, "strategy");
        if (strategy == QLatin1String("merge_local")) {
            // A class_id that is not an integer, or that names no class, is silently ignored and
            // the current class is kept. The class is not checked against the establishment here.
            if (call.body.contains("class_id") && call.body["class_id"].is_number_integer()) {
                if (const Json *schoolClass = byId(m_data["classes"], call.body["class_id"].get<qint64>()))
                    (*registration)["class"] = Json{{"id", (*schoolClass)["id"]}, {"name", (*schoolClass)["name"]}};
            }
            // Only string values of type and registration_date are copied, so members with other
            // types are skipped.
            for (const char *member : {"type", "registration_date"}) {
                if (call.body.contains(member) && call.body[member].is_string())
                    (*registration)[member] = call.body[member];
            }
        } else if (strategy != QLatin1String("keep_server")) {
            invalid(QStringLiteral("Stratégie de résolution inconnue."));
        }
        return envelope(*registration);
    });
}
