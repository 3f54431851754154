/*
 * A loopback HTTP server that records each request, chooses a reply and writes it as raw HTTP/1.1
 * bytes. handleRequest records the request, then replyFor looks for a reply in this order: a
 * queued one-shot reply for the path, a persistent answer, the "METHOD path" route, and finally a
 * 404. Per-path holds and delays decide when deliver runs. deliver then writes the reply, aborts
 * the connection, parks the socket, or trickles the bytes out. Sockets travel as QPointer, so a
 * connection deleted while its reply waits is skipped.
 */
#include "support/fake_server.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtHttpServer/QHttpServerRequest>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

// Methods outside this list become "UNKNOWN" and can only match routes registered under that name.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// Codes not listed get the generic phrase, as in "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray serialise(const FakeReply &reply)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    bool hasType = false;
    for (const auto &[name, value] : reply.headers) {
        // The name is compared case-insensitively, so a caller's "content-type" header also
        // suppresses the default below.
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        bytes += name + ": " + value + "\r\n";
    }
    if (!hasType && !reply.body.isEmpty())
        bytes += "Content-Type: application/json\r\n";
    // Statuses 204 and 1xx get no Content-Length. Every other status gets one, even 0, so that on
    // this keep-alive connection the client can tell where the reply ends.
    if (reply.status != 204 && reply.status / 100 != 1)
        bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    bytes += "Connection: keep-alive\r\n\r\n";
    bytes += reply.body;
    return bytes;
}

} // namespace

std::optional<QByteArray> RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

Json RecordedRequest::json() const
{
    // An empty or unparseable body gives a null Json instead of an error.
    return json::parse(body).value_or(Json());
}

FakeReply FakeReply::json(int status, const Json &document)
{
    FakeReply reply;
    reply.status = status;
    reply.body = json::dump(document);
    reply.headers = {{"Content-Type", "application/json"}};
    return reply;
}

FakeReply FakeReply::ok(const Json &data)
{
    // Unlike fake_api::envelope, this leaves meta empty, with no "api_version".
    return json(200, Json{{"data", data}, {"meta", Json::object()}});
}

FakeReply FakeReply::empty(int status)
{
    FakeReply reply;
    reply.status = status;
    return reply;
}

FakeReply FakeReply::raw(int status, QByteArray body, QByteArray contentType)
{
    FakeReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers = {{"Content-Type", std::move(contentType)}};
    return reply;
}

FakeReply FakeReply::redirect(int status, const QString &location)
{
    FakeReply reply;
    reply.status = status;
    reply.headers = {{"Location", location.toUtf8()}};
    return reply;
}

FakeReply FakeReply::close()
{
    FakeReply reply;
    reply.mode = Mode::Close;
    return reply;
}

FakeReply FakeReply::never()
{
    FakeReply reply;
    reply.mode = Mode::Never;
    return reply;
}

FakeReply FakeReply::trickled(int status, const Json &document, int intervalMs)
{
    FakeReply reply = json(status, document);
    reply.mode = Mode::Trickle;
    reply.trickleIntervalMs = intervalMs;
    return reply;
}

FakeServer::FakeServer(QObject *parent) : QAbstractHttpServer(parent) {}

FakeServer::~FakeServer() = default;

bool FakeServer::start()
{
    // Port 0 asks the system for a free port. A failed listen returns 0, and the server then
    // counts as offline.
    m_port = listen(QHostAddress::LocalHost, 0);
    m_online = m_port != 0;
    return m_online;
}

QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    // Registering the same method and path again replaces the earlier handler.
    m_routes.insert(QString::fromLatin1(method) + u' ' + path, std::move(handler));
}

void FakeServer::routeJson(const QByteArray &method, const QString &path, int status, const Json &document)
{
    route(method, path, [status, document](const RecordedRequest &) { return FakeReply::json(status, document); });
}

void FakeServer::answer(const QString &path, FakeReply reply)
{
    m_persistent.insert(path, std::move(reply));
}

void FakeServer::answerNext(const QString &path, FakeReply reply)
{
    // Replies queue per path in order, so two calls answer the next two requests in turn.
    m_oneShot[path].append(std::move(reply));
}

void FakeServer::failNext(const QString &path, int status, const Json &document)
{
    answerNext(path, FakeReply::json(status, document));
}

void FakeServer::delay(const QString &path, int delayMs)
{
    m_delays.insert(path, delayMs);
}

void FakeServer::hold(const QString &path)
{
    // The empty list marks the path as held; handleRequest appends waiting sockets to it.
    m_holding.insert(path, {});
}

void FakeServer::release(const QString &path)
{
    // take() removes the hold before delivering, so later requests are answered normally. Released
    // replies go out at once, with their delay ignored.
    const QList<QPair<QPointer<QTcpSocket>, FakeReply>> waiting = m_holding.take(path);
    for (const auto &[socket, reply] : waiting)
        deliver(socket, reply);
}

void FakeServer::closeWithoutAnswer(const QString &path)
{
    answer(path, FakeReply::close());
}

void FakeServer::clearScenarios()
{
    m_persistent.clear();
    m_oneShot.clear();
    m_delays.clear();
    // keys() is a copy, so release() may remove entries during the loop. Routes and recorded
    // requests survive.
    for (const QString &path : m_holding.keys())
        release(path);
}

void FakeServer::goOffline()
{
    for (QTcpServer *server : servers()) {
        server->close();
        for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
            socket->abort();
    }
    // Sockets parked by never() are aborted too, so a client waiting on them sees the connection
    // drop.
    for (const auto &socket : std::as_const(m_held)) {
        if (socket)
            socket->abort();
    }
    m_held.clear();
    m_online = false;
}

bool FakeServer::goOnline()
{
    const auto all = servers();
    // Listens again on the saved port. This fails when there is no listening server left or the
    // port has been taken.
    m_online = !all.isEmpty() && all.first()->listen(QHostAddress::LocalHost, m_port);
    return m_online;
}

QList<RecordedRequest> FakeServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const auto &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool FakeServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    const QUrl url = request.url();
    // The path stays percent-encoded, so scenario paths must use the encoded form.
    recorded.path = url.path(QUrl::FullyEncoded);
    recorded.target = url.hasQuery() ? recorded.path + u'?' + url.query(QUrl::FullyEncoded) : recorded.path;
    recorded.headers = request.headers();
    recorded.body = request.body();
    // The request is recorded before a reply is chosen, so closed, held and unanswered requests
    // still appear in requests().
    m_requests.append(recorded);
    emit requestReceived(recorded);

    FakeReply reply = replyFor(recorded);
    // A path delay acts as a minimum: a reply delay of 100 ms with a path delay of 500 ms waits
    // 500 ms.
    if (const auto it = m_delays.constFind(recorded.path); it != m_delays.cend())
        reply.delayMs = std::max(reply.delayMs, *it);

    QPointer<QTcpSocket> guarded(socket);
    // A hold takes precedence over any delay.
    if (const auto held = m_holding.find(recorded.path); held != m_holding.end())
        held->append({guarded, reply});
    else if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] { deliver(guarded, reply); });
    else
        deliver(guarded, reply);
    // Returning true reports every request as handled, even those that get the 404 from replyFor.
    return true;
}

void FakeServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    deliver(QPointer<QTcpSocket>(socket), FakeReply::json(404, Json{{"error", {{"code", "not_found"}}}}));
}

FakeReply FakeServer::replyFor(const RecordedRequest &request)
{
    // One-shot and persistent replies are keyed by path alone, so they apply to every method.
    if (auto it = m_oneShot.find(request.path); it != m_oneShot.end() && !it->isEmpty()) {
        FakeReply reply = it->takeFirst();
        // An emptied queue is erased, so m_oneShot holds only paths that still have pending
        // replies.
        if (it->isEmpty())
            m_oneShot.erase(it);
        return reply;
    }
    if (const auto it = m_persistent.constFind(request.path); it != m_persistent.cend())
        return *it;
    if (const auto it = m_routes.constFind(QString::fromLatin1(request.method) + u' ' + request.path);
        it != m_routes.cend())
        return (*it)(request);
    return FakeReply::json(404, Json{{"error", {{"code", "not_found"}, {"message", "Route inconnue"}}}});
}

void FakeServer::deliver(QPointer<QTcpSocket> socket, const FakeReply &reply)
{
    // The socket was deleted while its reply was delayed or held, so there is nothing to deliver.
    if (!socket)
        return;
    switch (reply.mode) {
    case FakeReply::Mode::Close:
        socket->abort();
        return;
    case FakeReply::Mode::Never:
        // The socket is parked so that goOffline() can abort it later.
        m_held.append(socket);
        return;
    case FakeReply::Mode::Trickle:
        trickle(socket, serialise(reply), reply.trickleIntervalMs);
        return;
    case FakeReply::Mode::Answer:
        socket->write(serialise(reply));
        return;
    }
}

void FakeServer::trickle(QPointer<QTcpSocket> socket, QByteArray bytes, int intervalMs)
{
    // Trickling stops when the socket is gone, every byte has been sent, or the server has gone
    // offline.
    if (!socket || bytes.isEmpty() || !m_online)
        return;
    // flush() pushes each byte out on its own. A 100-byte reply at 50 ms per byte takes about 5 s.
    socket->write(bytes.left(1));
    socket->flush();
    QTimer::singleShot(intervalMs, this,
                       [this, socket, rest = bytes.mid(1), intervalMs] { trickle(socket, rest, intervalMs); });
}
