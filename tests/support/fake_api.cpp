/*
 * Runs the in-memory fake API: the constructor seeds the data set and registers every route, and
 * each request then passes through onRequest, install and serve. A pattern without "{}" is
 * installed on the FakeServer at once, while a pattern with "{}" is matched against each incoming
 * path and installed for that exact path on first use; m_installed then spares later requests the
 * matching. serve parses the body, authenticates signed-in routes by bearer token, picks the
 * establishment, replays idempotent changes, runs the handler and turns FakeApiError or JSON type
 * errors into error envelopes. The remaining helpers filter records by visibility, page lists and
 * store created records.
 */
#include "support/fake_api.h"

#include "support/fake_api_util.h"
#include "support/fake_server.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <stdexcept>

using namespace fake_api;

FakeApi::FakeApi(FakeServer &server, QObject *parent) : QObject(parent), m_server(server)
{
    seed();
    routeAccount();
    routeStudents();
    routeRecords();
    routeAcademic();
    routeTransport();
    routeServices();
    // FakeServer announces a request before it looks up the route, so a path with an id can be
    // routed just in time.
    connect(&m_server, &FakeServer::requestReceived, this, &FakeApi::onRequest);
}

FakeApi::~FakeApi() = default;

// Linear search in seeding order, so when several accounts share a role the first one seeded is
// returned.
const FakeAccount &FakeApi::account(const QString &role) const
{
    for (const FakeAccount &candidate : m_accounts) {
        if (candidate.role == role)
            return candidate;
    }
    throw std::out_of_range("no seeded account has the role " + role.toStdString());
}

// operator[] creates the "records" object and the path's empty array on first use, so an unseeded
// path lists nothing instead of failing.
Json &FakeApi::records(const QString &path)
{
    Json &all = m_data["records"];
    const std::string key = json::toStd(path);
    if (!all.contains(key))
        all[key] = Json::array();
    return all[key];
}

// Only objects whose "id" is an integer can match. The returned pointer points into the list's
// storage, so inserting into or erasing from that list afterwards can leave it dangling.
Json *FakeApi::byId(Json &list, qint64 id)
{
    if (!list.is_array())
        return nullptr;
    for (Json &item : list) {
        if (item.is_object() && item.value("id", Json()).is_number_integer() && item["id"].get<qint64>() == id)
            return &item;
    }
    return nullptr;
}

// Each call issues a fresh token pair for the role's user, so earlier pairs for the same account
// stay valid alongside it.
FakeTokens FakeApi::signIn(const QString &role)
{
    const Json tokens = tokensFor(account(role).userId);
    return FakeTokens{json::toQString(tokens["access_token"].get<std::string>()),
                      json::toQString(tokens["refresh_token"].get<std::string>())};
}

// authenticate looks access tokens up only in m_accessTokens, so clearing it makes every earlier
// token answer 401, while m_refreshTokens is left for a refresh to use.
void FakeApi::expireAccessTokens()
{
    m_accessTokens.clear();
}

void FakeApi::revokeTokens()
{
    m_accessTokens.clear();
    m_refreshTokens.clear();
}

// Both tokens map to the same user id. The "expires_in" of 3600 is only reported: the only ways an
// access token stops working are the two clearing methods.
Json FakeApi::tokensFor(qint64 userId)
{
    const QString access = QStringLiteral("acc-") + randomHex(16);
    const QString refresh = QStringLiteral("ref-") + randomHex(16);
    m_accessTokens.insert(access, userId);
    m_refreshTokens.insert(refresh, userId);
    return Json{{"access_token", json::toStd(access)},
                {"refresh_token", json::toStd(refresh)},
                {"token_type", "Bearer"},
                {"expires_in", 3600}};
}

// With a repeated name, the first occurrence in request order wins.
std::optional<QString> FakeApi::Call::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// For example, params ["12"] gives param(0) == 12, while a segment "abc" or an index past the end
// gives 0; handlers then find no record with id 0.
qint64 FakeApi::Call::param(int index) const
{
    bool ok = false;
    const qint64 id = index < params.size() ? params[index].toLongLong(&ok) : 0;
    return ok ? id : 0;
}

// Always false on a public route, where no user is set. Roles are compared as exact strings
// against the user's "roles" array.
bool FakeApi::Call::hasRole(const char *role) const
{
    if (!user)
        return false;
    for (const Json &held : (*user)["roles"]) {
        if (held == role)
            return true;
    }
    return false;
}

// Splitting keeps a leading empty segment: "/api/teacher-presence/{}/check-out" becomes ["",
// "api", "teacher-presence", "{}", "check-out"]. The route is kept even when installed at once, so
// matching in onRequest can still see it.
void FakeApi::on(const char *method, const QString &pattern, Handler handler, int status, Access access)
{
    Route route{method, pattern.split(u'/'), std::move(handler), access, status};
    m_routes.append(route);
    if (!pattern.contains(QLatin1String("{}")))
        install(m_routes.last(), pattern, {});
}

// The lambda captures the route and the decoded params by value, so each concrete path such as
// "/api/x/12" is served with its own params.
void FakeApi::install(const Route &route, const QString &path, const QStringList &params)
{
    m_installed.insert(QString::fromLatin1(route.method) + u' ' + path);
    m_server.route(route.method, path,
                   [this, route, params](const RecordedRequest &request) { return serve(route, request, params); });
}

// A path routed earlier is skipped, so a route is installed at most once per concrete path.
void FakeApi::onRequest(const RecordedRequest &request)
{
    if (m_installed.contains(QString::fromLatin1(request.method) + u' ' + request.path))
        return;
    const QStringList segments = request.path.split(u'/');
    // Routes are tried in registration order and the first match wins; a request that matches none
    // is left to whatever the server does with unrouted paths.
    for (const Route &route : std::as_const(m_routes)) {
        if (route.method != request.method || route.segments.size() != segments.size())
            continue;
        QStringList params;
        bool matches = true;
        for (qsizetype i = 0; i < segments.size() && matches; ++i) {
            if (route.segments[i] == QLatin1String("{}"))
                params.append(QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else
                matches = route.segments[i] == segments[i];
        }
        // An empty "{}" segment, as in "/api/teacher-presence//check-out", is not matched, so such
        // a path never reaches a handler.
        if (matches && !params.contains(QString())) {
            install(route, request.path, params);
            return;
        }
    }
}

// The token is whatever follows "Bearer "; a missing header or another scheme gives an empty
// token, which matches nothing. A known token whose user is no longer in "users" is refused as
// well.
Json *FakeApi::authenticate(const RecordedRequest &request)
{
    const QByteArray header = request.header("Authorization").value_or(QByteArray());
    const QString token = QString::fromUtf8(header.startsWith("Bearer ") ? header.mid(7) : QByteArray());
    const auto it = m_accessTokens.constFind(token);
    Json *user = it == m_accessTokens.cend() ? nullptr : byId(m_data["users"], *it);
    if (!user)
        throw FakeApiError{401,
                           QStringLiteral("unauthorized"),
                           QStringLiteral("Session expirée, veuillez vous reconnecter."),
                           {}};
    return user;
}

// The body is parsed before authentication, so malformed JSON answers 400 even without a valid
// token. An empty body leaves call.body null.
FakeReply FakeApi::serve(const Route &route, const RecordedRequest &request, const QStringList &params)
{
    Call call;
    call.request = &request;
    call.params = params;
    call.query = decodedQuery(request.target);
    std::optional<QString> replayKey;
    try {
        if (!request.body.isEmpty()) {
            const std::optional<Json> parsed = json::parse(request.body);
            if (!parsed)
                throw FakeApiError{400,
                                   QStringLiteral("invalid_json"),
                                   QStringLiteral("Le corps de la requête n’est pas un JSON valide."),
                                   {}};
            call.body = *parsed;
        }
        if (route.access == Access::SignedIn) {
            call.user = authenticate(request);
            // The user's current establishment is the default; the header may only switch to one
            // listed in the user's "establishment_ids". A non-numeric value or an unlisted id
            // answers 403.
            call.establishmentId = (*call.user)["current_establishment_id"].get<qint64>();
            if (const auto chosen = request.header("X-Quillmar-Establishment")) {
                bool ok = false;
                const qint64 id = chosen->toLongLong(&ok);
                if (!ok || !jsonListHas((*call.user)["establishment_ids"], id))
                    throw FakeApiError{403,
                                       QStringLiteral("establishment_forbidden"),
                                       QStringLiteral("Cet établissement n’est pas accessible avec ce compte."),
                                       {}};
                call.establishmentId = id;
            }
            // Keys are scoped per user, as "42:abc", so two users may reuse one key. They apply
            // only to signed-in routes other than GET, and a replay answers before the handler
            // runs, so nothing is applied twice.
            if (const auto key = request.header("Idempotency-Key"); key && request.method != "GET") {
                replayKey = QString::number((*call.user)["id"].get<qint64>()) + u':' + QString::fromUtf8(*key);
                if (const auto earlier = m_replays.constFind(*replayKey); earlier != m_replays.cend())
                    return FakeReply::raw(earlier->first, earlier->second);
            }
        }
        const Json document = route.handler(call);
        // A null document answers 204 and is not stored for replay; error answers are never stored
        // either, so a failed change can be retried under the same key.
        if (document.is_null())
            return FakeReply::empty(204);
        FakeReply reply = FakeReply::json(route.status, document);
        if (replayKey)
            m_replays.insert(*replayKey, {reply.status, reply.body});
        return reply;
    } catch (const FakeApiError &error) {
        Json body{{"code", json::toStd(error.code)}, {"message", json::toStd(error.message)}};
        if (!error.existing.is_null())
            body["existing"] = error.existing;
        return FakeReply::json(error.status, Json{{"error", body}});
    } catch (const Json::exception &) {
        // A body member of the wrong type, as a strict server would refuse it.
        return FakeReply::json(422,
                               Json{{"error", {{"code", "validation_failed"}, {"message", "Données invalides."}}}});
    }
}

// Parents and pupils without the admin role see only the students in their own "student_ids";
// every other role sees every student of the call's establishment.
QList<qint64> FakeApi::visibleStudentIds(const Call &call) const
{
    QList<qint64> ids;
    const bool family = (call.hasRole("ROLE_PARENT") || call.hasRole("ROLE_ELEVE")) && !call.hasRole("ROLE_ADMIN");
    for (const Json &student : m_data["students"]) {
        const qint64 id = student["id"].get<qint64>();
        if (student["establishment_id"] != call.establishmentId)
            continue;
        if (!family || jsonListHas((*call.user)["student_ids"], id))
            ids.append(id);
    }
    return ids;
}

// Each member present on the record narrows visibility, and an absent member does not restrict it.
// For family roles, a record tied to a student is shown only when that student is visible, and a
// record tied to no student is always shown.
bool FakeApi::visibleTo(const Call &call, const Json &record) const
{
    if (!record.is_object())
        return false;
    if (record.contains("establishment_id") && record["establishment_id"] != call.establishmentId)
        return false;
    const qint64 userId = (*call.user)["id"].get<qint64>();
    if (record.contains("user_id") && record["user_id"] != userId)
        return false;
    if (record.contains("participant_ids") && !jsonListHas(record["participant_ids"], userId))
        return false;
    const bool family = (call.hasRole("ROLE_PARENT") || call.hasRole("ROLE_ELEVE")) && !call.hasRole("ROLE_ADMIN");
    if (!family)
        return true;
    const std::optional<qint64> student = studentIdOf(record);
    return !student || visibleStudentIds(call).contains(*student);
}

// "q" searches the whole dumped item, and every other query parameter except the paging ones must
// match a member through memberMatches.
Json FakeApi::listAnswer(const Call &call, const Json &items, int defaultPageSize) const
{
    static const QStringList kPaging{QStringLiteral("page"), QStringLiteral("itemsPerPage"), QStringLiteral("q"),
                                     QStringLiteral("refresh")};
    Json kept = Json::array();
    const QString search = folded(call.queryValue(QStringLiteral("q")).value_or(QString()));
    for (const Json &item : items) {
        if (!visibleTo(call, item))
            continue;
        bool matches = search.isEmpty() || folded(json::toQString(item.dump())).contains(search);
        for (const auto &[name, value] : call.query) {
            if (matches && !kPaging.contains(name))
                matches = memberMatches(item, name, value);
        }
        if (matches)
            kept.push_back(item);
    }
    // A non-numeric page parses as 0 and is raised to 1, and the size is held to 1..500. With 23
    // kept items, itemsPerPage 10 and page 3, items 20 to 22 are returned with total_pages 3; a
    // page past the end gives an empty list. With no items, total_pages is still 1.
    const int page = std::max(1, call.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toInt());
    int size = call.queryValue(QStringLiteral("itemsPerPage")).value_or(QString::number(defaultPageSize)).toInt();
    size = std::clamp(size, 1, 500);
    const auto total = static_cast<int>(kept.size());
    Json pageItems = Json::array();
    for (int i = (page - 1) * size; i < std::min(total, page * size); ++i)
        pageItems.push_back(kept[static_cast<size_t>(i)]);
    const int pages = std::max(1, (total + size - 1) / size);
    return envelope(pageItems, Json{{"pagination", {{"page", page}, {"total_pages", pages}, {"total_items", total}}}});
}

// Any client-given id is dropped and a fresh one assigned, and establishment_id always becomes the
// call's, whatever the body said.
Json FakeApi::createRecord(Call &call, const QString &path, Json record)
{
    if (!record.is_object())
        throw FakeApiError{422, QStringLiteral("validation_failed"), QStringLiteral("Données invalides."), {}};
    record.erase("id");
    Json stored{{"id", nextId()}};
    for (auto &[key, value] : record.items())
        stored[key] = value;
    stored["establishment_id"] = call.establishmentId;
    if (stored.contains("student_id") && !stored["student_id"].is_null()) {
        // A non-integer student_id throws a Json exception, which serve answers with 422.
        const qint64 student = stored["student_id"].get<qint64>();
        if (!visibleStudentIds(call).contains(student))
            throw FakeApiError{422,
                               QStringLiteral("unknown_student"),
                               QStringLiteral("Élève introuvable dans cet établissement."),
                               {}};
        stored["student"] = studentRef(student);
    }
    if (stored.contains("subject_id") && stored["subject_id"].is_number_integer()) {
        if (const Json *subject = byId(m_data["subjects"], stored["subject_id"].get<qint64>()))
            stored["subject"] = *subject;
    }
    stored["created_at"] = json::toStd(nowText());
    Json &list = records(path);
    // Inserting at the front keeps lists newest first.
    list.insert(list.begin(), stored);
    return stored;
}

// Gives a null Json for an unknown id, which userJson passes through unchanged.
Json FakeApi::establishmentJson(qint64 id) const
{
    for (const Json &establishment : m_data["establishments"]) {
        if (establishment["id"] == id)
            return establishment;
    }
    return Json();
}

Json FakeApi::userJson(const Json &user) const
{
    Json establishments = Json::array();
    for (const Json &id : user["establishment_ids"])
        establishments.push_back(establishmentJson(id.get<qint64>()));
    return Json{{"id", user["id"]},
                {"identifier", user["identifier"]},
                {"first_name", user["first_name"]},
                {"last_name", user["last_name"]},
                {"roles", user["roles"]},
                {"establishment", establishmentJson(user["current_establishment_id"].get<qint64>())},
                {"establishments", establishments}};
}

// Pupils are counted across all establishments, by matching class_id only.
Json FakeApi::classJson(const Json &schoolClass) const
{
    int count = 0;
    for (const Json &student : m_data["students"])
        count += student["class_id"] == schoolClass["id"] ? 1 : 0;
    return Json{{"id", schoolClass["id"]},
                {"name", schoolClass["name"]},
                {"level", schoolClass["level"]},
                {"student_count", count}};
}

// An id not among the seeded students still gives an object, with the placeholder name "Élève".
Json FakeApi::studentRef(qint64 studentId) const
{
    for (const Json &student : m_data["students"]) {
        if (student["id"] == studentId) {
            const std::string name =
                student["first_name"].get<std::string>() + ' ' + student["last_name"].get<std::string>();
            return Json{{"id", studentId},
                        {"matricule", student["matricule"]},
                        {"first_name", student["first_name"]},
                        {"last_name", student["last_name"]},
                        {"name", name}};
        }
    }
    return Json{{"id", studentId}, {"name", "Élève"}};
}

// The student gets a "class" member only when a seeded class matches its class_id.
Json FakeApi::studentJson(const Json &student) const
{
    Json shown = studentRef(student["id"].get<qint64>());
    shown["gender"] = student["gender"];
    shown["birth_date"] = student["birth_date"];
    for (const Json &schoolClass : m_data["classes"]) {
        if (schoolClass["id"] == student["class_id"])
            shown["class"] = classJson(schoolClass);
    }
    return shown;
}
