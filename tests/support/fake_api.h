#pragma once

#include "services/json.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class FakeServer;
struct FakeReply;
struct RecordedRequest;

// One seeded account and the ways it signs in.
struct FakeAccount {
    qint64 userId = 0;
    QString role; // "ROLE_ADMIN", "ROLE_PARENT", ...
    QString email;
    QString password;   // drawn afresh for every FakeApi: no account has a known password
    QString accessCode; // "P-ABC-234-XYZ" for parents, pupils and teachers; empty for other staff
    QString displayName;
};

struct FakeTokens {
    QString access;
    QString refresh;
};

// The whole REST API of the school service, in memory, over a FakeServer: a seeded data set of
// establishments, classes, pupils, one account per role and the records of every module, with a
// default answer for every endpoint. Changes made through the API stay in the data set, so a
// created record shows in the next list. A test still wins with FakeServer::answer, answerNext
// and failNext on any path, and with FakeServer::route on a path without an id; a path with an id
// is routed on its first request, so such a path is best overridden with answer()/answerNext().
class FakeApi : public QObject {
    Q_OBJECT

public:
    explicit FakeApi(FakeServer &server, QObject *parent = nullptr);
    ~FakeApi() override;

    FakeServer &server() const { return m_server; }

    // The live data set. Top level: "establishments", "users", "classes", "students",
    // "registrations", "records" (one list per module path such as "/api/notes"), "transport",
    // "canteen", "canteen_billing", "library", "teacher_presence", "mobile_money", "devices".
    Json &data() { return m_data; }
    const Json &data() const { return m_data; }

    const QList<FakeAccount> &accounts() const { return m_accounts; }
    // The seeded account of a role; throws std::out_of_range for a role nobody has.
    const FakeAccount &account(const QString &role) const;

    // The records listed at a module path, created empty for a path nobody seeded.
    Json &records(const QString &path);
    // The object of `list` whose "id" is `id`, or nullptr.
    static Json *byId(Json &list, qint64 id);
    qint64 nextId() { return m_nextId++; }

    // Issues tokens as a successful sign-in of that role's account would.
    FakeTokens signIn(const QString &role);
    // Every access token issued so far answers 401; the refresh tokens still work.
    void expireAccessTokens();
    // Every token issued so far stops working, refresh tokens included.
    void revokeTokens();

    // One call as a route handler sees it.
    struct Call {
        const RecordedRequest *request = nullptr;
        QStringList params;                   // the path's "{}" segments, decoded, in order
        QList<QPair<QString, QString>> query; // decoded, in order
        Json body;                            // the request body, null when there is none
        Json *user = nullptr;                 // the signed-in user of a signed-in route
        qint64 establishmentId = 0;           // the establishment the call works in

        std::optional<QString> queryValue(const QString &name) const;
        qint64 param(int index) const; // a "{}" segment as an id, 0 when it is none
        bool hasRole(const char *role) const;
    };

private:
    using Handler = std::function<Json(Call &)>;
    enum class Access { Public, SignedIn };
    struct Route {
        QByteArray method;
        QStringList segments; // "{}" matches one segment
        Handler handler;
        Access access;
        int status;
    };

    void on(const char *method, const QString &pattern, Handler handler, int status = 200,
            Access access = Access::SignedIn);
    void onRequest(const RecordedRequest &request);
    void install(const Route &route, const QString &path, const QStringList &params);
    FakeReply serve(const Route &route, const RecordedRequest &request, const QStringList &params);
    Json *authenticate(const RecordedRequest &request);

    void seed();
    void seedPeople();
    void seedAcademic();
    void seedServices();
    void seedAccount(const char *role, const char *email, const char *first, const char *last,
                     QList<qint64> establishments, char codeLetter);

    void routeAccount();
    void routeStudents();
    void routeRecords();
    void routeAcademic();
    void routeTransport();
    void routeServices();

    // Shared shapes of the answers.
    Json userJson(const Json &user) const;
    Json establishmentJson(qint64 id) const;
    Json studentJson(const Json &student) const;
    Json studentRef(qint64 studentId) const;
    Json classJson(const Json &schoolClass) const;
    Json dashboardFor(const Call &call) const;
    Json tokensFor(qint64 userId);
    QList<qint64> visibleStudentIds(const Call &call) const;
    bool visibleTo(const Call &call, const Json &record) const;
    Json listAnswer(const Call &call, const Json &items, int defaultPageSize) const;
    Json createRecord(Call &call, const QString &path, Json record);
    void registerDevice(const Json &device);

    FakeServer &m_server;
    Json m_data;
    QList<FakeAccount> m_accounts;
    QList<Route> m_routes;
    QSet<QString> m_installed; // "METHOD path" routed on the server by this data set
    QHash<QString, qint64> m_accessTokens;
    QHash<QString, qint64> m_refreshTokens;
    // Answers already given to a change, by user and "Idempotency-Key": a replayed change gets the
    // first answer again instead of being applied twice.
    QHash<QString, QPair<int, QByteArray>> m_replays;
    qint64 m_nextId = 1000;
};

// A failure a route answers with: {"error": {"code", "message", "existing"?}}.
struct FakeApiError {
    int status;
    QString code;
    QString message;
    Json existing;
};
