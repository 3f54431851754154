#pragma once

#include "services/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtHttpServer/QAbstractHttpServer>

#include <functional>
#include <optional>

class QTcpSocket;

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    QString path;   // path part only, percent-encoded as sent
    QString target; // path with its query, as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Case-insensitive header lookup; nothing when the header was not sent.
    std::optional<QByteArray> header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const { return header(name).has_value(); }
    Json json() const; // the body parsed as JSON, null when it is not JSON
};

// How the fake server answers one request.
struct FakeReply {
    enum class Mode {
        Answer,  // the status, headers and body below
        Close,   // close the connection without answering
        Never,   // keep the connection open and never answer
        Trickle, // send the answer one byte per trickleIntervalMs
    };

    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    Mode mode = Mode::Answer;
    int trickleIntervalMs = 1000;

    static FakeReply json(int status, const Json &document);
    static FakeReply ok(const Json &data); // {"data": data, "meta": {}}
    static FakeReply empty(int status = 204);
    static FakeReply raw(int status, QByteArray body, QByteArray contentType = "application/json");
    static FakeReply redirect(int status, const QString &location);
    static FakeReply close();
    static FakeReply never();
    // The whole answer, one byte every intervalMs.
    static FakeReply trickled(int status, const Json &document, int intervalMs);
};

Q_DECLARE_METATYPE(FakeReply)

// A REST server on 127.0.0.1 with a free port, for tests. Routes are lambdas keyed by method and
// path (without query); scenario helpers override them per path. Every request is recorded.
class FakeServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    // Listens on 127.0.0.1 with a free port; false when that failed.
    bool start();
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void route(const QByteArray &method, const QString &path, Handler handler);
    void routeJson(const QByteArray &method, const QString &path, int status, const Json &document);

    // Every later request to `path` (any method) gets `reply`, until clearScenarios().
    void answer(const QString &path, FakeReply reply);
    // Only the next request to `path` gets `reply`; later ones go to the route again.
    void answerNext(const QString &path, FakeReply reply);
    void failNext(const QString &path, int status, const Json &document = Json::object());
    void delay(const QString &path, int delayMs);
    // Requests to `path` wait unanswered until release(path): a test's "while it loads" lasts as
    // long as the test needs, however slow the machine.
    void hold(const QString &path);
    void release(const QString &path);
    void closeWithoutAnswer(const QString &path);
    void clearScenarios();

    // Stops listening and drops every open connection: the server is unreachable.
    void goOffline();
    // Listens again on the same port.
    bool goOnline();
    bool isOnline() const { return m_online; }

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    int countTo(const QString &path) const { return static_cast<int>(requestsTo(path).size()); }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const RecordedRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    FakeReply replyFor(const RecordedRequest &request);
    void deliver(QPointer<QTcpSocket> socket, const FakeReply &reply);
    void trickle(QPointer<QTcpSocket> socket, QByteArray bytes, int intervalMs);

    QHash<QString, Handler> m_routes; // "METHOD path"
    QHash<QString, FakeReply> m_persistent;
    QHash<QString, QList<FakeReply>> m_oneShot;
    QHash<QString, int> m_delays;
    QList<RecordedRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_held;                                      // connections kept open without an answer
    QHash<QString, QList<QPair<QPointer<QTcpSocket>, FakeReply>>> m_holding; // by held path
    quint16 m_port = 0;
    bool m_online = false;
};
