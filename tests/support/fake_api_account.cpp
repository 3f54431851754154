// Sign-in, tokens, the account, the establishment switch, the web hand-off, devices and dashboard.
#include "support/fake_api.h"

#include "support/fake_api_util.h"
#include "support/fake_server.h"

using namespace fake_api;

namespace {

// The code as typed by people: hyphens, blanks and case do not matter.
QString plainCode(const QString &code)
{
    // Keeps only letters and digits, upper-cased, so "p-ab2 cd3-ef4" becomes "PAB2CD3EF4".
    // isLetterOrNumber also accepts non-ASCII letters and digits; they survive this step and are
    // then rejected by codeShape.
    QString plain;
    for (const QChar c : code) {
        if (c.isLetterOrNumber())
            plain.append(c.toUpper());
    }
    return plain;
}

// Accepts exactly ten characters, a first character of P, E or T, and only ASCII digits or A–Z.
// The size test comes first, so front() is not reached on an empty string. Example: "PAB2CD3EF4"
// passes, while "XAB2CD3EF4" and any nine-character code fail.
bool codeShape(const QString &plain)
{
    if (plain.size() != 10 || !QStringLiteral("PET").contains(plain.front()))
        return false;
    for (const QChar c : plain) {
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// Any letter other than P or E maps to the teacher role; after codeShape that letter can only be
// T.
const char *roleOfCodeLetter(QChar letter)
{
    if (letter == u'P')
        return "ROLE_PARENT";
    if (letter == u'E')
        return "ROLE_ELEVE";
    return "ROLE_ENSEIGNANT";
}

} // namespace

void FakeApi::routeAccount()
{
    // Builds the answer shared by both sign-in routes: the token set from tokensFor plus the
    // user's JSON. It dereferences the byId result, so the user id must exist in m_data["users"];
    // seedAccount adds each account's user entry in the same call that creates the account.
    const auto signedIn = [this](qint64 userId) {
        Json data = tokensFor(userId);
        data["user"] = userJson(*byId(m_data["users"], userId));
        return envelope(data);
    };

    on(
        "POST", QStringLiteral("/api/auth/login"),
        [this, signedIn](Call &call) {
        // The typed e-mail is lower-cased before comparison, while the password is compared byte
        // for byte.
        const QString email = textOf(call.body, "email").toLower();
        const std::string password = call.body.value("password", std::string());
        if (email.isEmpty() || password.empty())
            invalid(QStringLiteral("L’adresse e-mail et le mot de passe sont obligatoires."));
        // The first account whose e-mail and password both match wins. An unknown e-mail and a
        // wrong password reach the same 401, so the answer does not tell which one was wrong.
        for (const FakeAccount &account : std::as_const(m_accounts)) {
            if (account.email == email && json::toStd(account.password) == password)
                return signedIn(account.userId);
        }
        throw FakeApiError{401,
                           QStringLiteral("invalid_credentials"),
                           QStringLiteral("Adresse e-mail ou mot de passe incorrect."),
                           {}};
        },
        200, Access::Public);

    on(
        "POST", QStringLiteral("/api/auth/code"),
        [this, signedIn](Call &call) {
        // Normalises the typed code before checking its shape, so "p-ab2-cd3-ef4" and "PAB2CD3EF4"
        // are treated alike.
        const QString code = plainCode(textOf(call.body, "code"));
        if (!codeShape(code))
            invalid(QStringLiteral("Le code d’accès commence par P, E ou T, suivi de neuf lettres ou chiffres."));
        // An account matches only when it has an access code, the normalised codes are equal, and
        // its role is the one named by the first letter. A parent's code typed with E in front
        // therefore fails.
        for (const FakeAccount &account : std::as_const(m_accounts)) {
            if (!account.accessCode.isEmpty() && plainCode(account.accessCode) == code &&
                account.role == QLatin1String(roleOfCodeLetter(code.front())))
                return signedIn(account.userId);
        }
        throw FakeApiError{401,
                           QStringLiteral("invalid_access_code"),
                           QStringLiteral("Code d’accès invalide ou expiré."),
                           {}};
        },
        200, Access::Public);

    // The refresh token is used once: the answer brings a new pair.
    on(
        "POST", QStringLiteral("/api/auth/refresh"),
        [this](Call &call) {
        const QString refresh = textOf(call.body, "refresh_token");
        const auto it = m_refreshTokens.constFind(refresh);
        // An empty token, an unknown one or one already spent all get 401 invalid_refresh_token.
        if (refresh.isEmpty() || it == m_refreshTokens.cend())
            throw FakeApiError{401,
                               QStringLiteral("invalid_refresh_token"),
                               QStringLiteral("Session expirée, veuillez vous reconnecter."),
                               {}};
        const qint64 userId = *it;
        // The old token is removed before the new pair is issued, so replaying it fails with 401.
        m_refreshTokens.remove(refresh);
        return envelope(tokensFor(userId));
        },
        200, Access::Public);

    on("POST", QStringLiteral("/api/auth/logout"), [this](Call &call) {
        // Both removals are silent when the token is absent, so logout answers logged_out true
        // even for unknown or missing tokens.
        m_refreshTokens.remove(textOf(call.body, "refresh_token"));
        const QByteArray header = call.request->header("Authorization").value_or(QByteArray());
        // Drops the first seven bytes of the Authorization header, the length of a "Bearer "
        // prefix. Without the header the value is empty.
        m_accessTokens.remove(QString::fromUtf8(header.mid(7)));
        return envelope(Json{{"logged_out", true}});
    });

    on("GET", QStringLiteral("/api/me"), [this](Call &call) {
        // call.user and call.establishmentId come from the routing layer; this route adds the
        // current establishment's JSON to the user object.
        Json user = userJson(*call.user);
        user["establishment"] = establishmentJson(call.establishmentId);
        return envelope(Json{{"user", user}});
    });

    on("POST", QStringLiteral("/api/establishments/{}/select"), [this](Call &call) {
        const qint64 id = call.param(0);
        // Existence is checked before membership. An unknown id therefore gives not-found, and an
        // existing establishment outside the user's establishment_ids gives forbidden.
        if (establishmentJson(id).is_null())
            notFound(QStringLiteral("Établissement introuvable."));
        // Only after both checks is current_establishment_id written into the user record that
        // call.user points to.
        if (!jsonListHas((*call.user)["establishment_ids"], id))
            forbidden();
        (*call.user)["current_establishment_id"] = id;
        return envelope(Json{{"establishment", establishmentJson(id)}});
    });

    on("POST", QStringLiteral("/api/auth/web-handoff"), [](Call &) {
        // The ticket is random and is not stored anywhere here; the answer only wraps it in a URL
        // with a 60-second lifetime.
        const QString ticket = randomHex(12);
        return envelope(
            Json{{"url", json::toStd(QStringLiteral("https://portail.quillmar.example/connexion?ticket=") + ticket)},
                 {"expires_in", 60}});
    });

    on(
        "POST", QStringLiteral("/api/devices"),
        [this](Call &call) {
        const QString installation =
            required(call.body, "installation_id", QStringLiteral("Identifiant d’installation manquant."));
        // Optional fields default to an empty string, or to null for push_token. The owner is the
        // calling user, and the registration time is set here.
        Json device{{"installation_id", json::toStd(installation)},
                    {"platform", call.body.value("platform", "")},
                    {"push_token", call.body.value("push_token", Json())},
                    {"app_version", call.body.value("app_version", "")},
                    {"user_id", (*call.user)["id"]},
                    {"registered_at", json::toStd(nowText())}};
        Json &devices = m_data["devices"];
        // Removes any earlier entry with the same installation_id, whichever user owned it, so
        // registering again replaces that entry. The loop breaks right after erase because the
        // iterator is no longer valid.
        for (auto it = devices.begin(); it != devices.end(); ++it) {
            if ((*it)["installation_id"] == device["installation_id"]) {
                devices.erase(it);
                break;
            }
        }
        // The new device always goes to the end of the list and is echoed back with status 201.
        devices.push_back(device);
        return envelope(device);
        },
        201);

    on("DELETE", QStringLiteral("/api/devices/{}"), [this](Call &call) {
        Json &devices = m_data["devices"];
        for (auto it = devices.begin(); it != devices.end(); ++it) {
            // A device is removed only when both the installation id from the path and the owner
            // match the caller; another user's device answers not-found. On success the route
            // returns an empty Json.
            if ((*it)["installation_id"] == json::toStd(call.params[0]) && (*it)["user_id"] == (*call.user)["id"]) {
                devices.erase(it);
                return Json();
            }
        }
        notFound(QStringLiteral("Appareil inconnu."));
    });

    on("GET", QStringLiteral("/api/dashboard"), [this](Call &call) { return envelope(dashboardFor(call)); });
}

Json FakeApi::dashboardFor(const Call &call) const
{
    // Counts the records under one path that the caller may see and that pass the optional filter.
    // An empty filter keeps every record, and a path with no list gives 0.
    const auto count = [&](const char *path, const std::function<bool(const Json &)> &keep = {}) {
        int total = 0;
        const std::string key = path;
        if (!m_data["records"].contains(key))
            return 0;
        for (const Json &record : m_data["records"][key])
            total += visibleTo(call, record) && (!keep || keep(record)) ? 1 : 0;
        return total;
    };
    const std::string today = json::toStd(todayText());
    // thisMonth keeps records whose member starts with the first seven characters of today's text;
    // rfind(prefix, 0) == 0 is a starts-with test.
    const std::string month = today.substr(0, 7);
    const auto thisMonth = [&](const char *member) {
        return [member, month](const Json &record) { return record.value(member, std::string()).rfind(month, 0) == 0; };
    };
    // Needs an exact date match and state "absent", so "retard" or "excuse" entries do not count.
    const auto absentToday = [&](const Json &record) {
        return record.value("date", std::string()) == today && record.value("state", std::string()) == "absent";
    };

    Json metrics = Json::object();
    const auto students = static_cast<int>(visibleStudentIds(call).size());
    // Roles are tried in a fixed order, and the first one held decides the metrics. Any role not
    // named here, such as ROLE_ADMIN or ROLE_COMPTABLE, falls to the final branch.
    if (call.hasRole("ROLE_PARENT")) {
        metrics = Json{{"children", students},
                       {"notes", count("/api/notes")},
                       {"bulletins", count("/api/report-cards")},
                       {"payments", count("/api/payments")},
                       {"absences", count("/api/attendance",
                                          [](const Json &r) { return r.value("state", std::string()) == "absent"; })}};
    } else if (call.hasRole("ROLE_ELEVE")) {
        metrics = Json{{"notes", count("/api/notes")},
                       {"bulletins", count("/api/report-cards")},
                       {"absences", count("/api/attendance",
                                          [](const Json &r) { return r.value("state", std::string()) == "absent"; })},
                       {"timetable_sessions", count("/api/timetable")}};
    } else if (call.hasRole("ROLE_ENSEIGNANT")) {
        metrics = Json{{"teachings", 3},
                       {"timetable_sessions", count("/api/timetable")},
                       {"evaluations", count("/api/notes")},
                       {"students", students}};
    } else if (call.hasRole("ROLE_CHAUFFEUR")) {
        int trips = 0;
        int active = 0;
        int passengers = 0;
        // Counts only trips whose scheduled_at starts with today's text. A passenger counts when
        // boarded or alighted. With the seed's single planned trip and its four waiting
        // passengers, this gives 1, 0 and 0 when todayText has the same yyyy-MM-dd form as the
        // seeded dates.
        for (const Json &trip : m_data["transport"]["trips"]) {
            if (trip.value("scheduled_at", std::string()).rfind(today, 0) != 0)
                continue;
            ++trips;
            active += trip["status"] == "in_progress" ? 1 : 0;
            for (const Json &passenger : trip["passengers"])
                passengers += passenger["status"] == "boarded" || passenger["status"] == "alighted" ? 1 : 0;
        }
        metrics = Json{{"trips_today", trips}, {"active_trips", active}, {"passengers_today", passengers}};
    } else {
        // Sums this month's visible payments with numeric amounts only; a payment whose amount is
        // a string is skipped rather than converted.
        double paid = 0;
        for (const Json &payment : m_data["records"]["/api/payments"]) {
            if (visibleTo(call, payment) && thisMonth("date")(payment) && payment["amount"].is_number())
                paid += payment["amount"].get<double>();
        }
        int classes = 0;
        // Classes are counted by establishment only, with no visibility check: 6 for kPalmiers and
        // 2 for kSaintMichel in the seed.
        for (const Json &schoolClass : m_data["classes"])
            classes += schoolClass["establishment_id"] == call.establishmentId ? 1 : 0;
        metrics = Json{{"students", students},
                       {"classes", classes},
                       {"teachers", 1},
                       {"monthly_payments", paid},
                       {"monthly_transactions", count("/api/cash/transactions", thisMonth("date"))},
                       {"absences_today", count("/api/attendance", absentToday)},
                       {"sanctions_this_month", count("/api/sanctions", thisMonth("date"))}};
    }
    const Json establishment = establishmentJson(call.establishmentId);
    // Unread notifications use the same visibility rule as the other counts, with is_read ==
    // false. The currency is the fixed value "FCFA".
    return Json{{"metrics", metrics},
                {"unread_notifications",
                 count("/api/notifications", [](const Json &r) { return r["is_read"] == false; })},
                {"establishment",
                 {{"id", establishment["id"]}, {"name", establishment["name"]}, {"currency", "FCFA"}}}};
}
