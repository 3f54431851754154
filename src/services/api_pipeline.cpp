#include "services/api_pipeline.h"

#include "services/answer_cache.h"
#include "services/api_answer.h"
#include "services/api_exception.h"
#include "services/offline_store.h"
#include "services/request_rules.h"
#include "services/secure_token_store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcorofuture.h>

#include <functional>
#include <map>
#include <optional>

using namespace std::chrono;

namespace {

// The deadlines of one network access manager's requests in flight, kept by one timer. A timer of
// its own for each request cost the window's thread more than the rest of the client's work on that
// request. This one is started again only when a request comes with a deadline earlier than the
// one it waits for, which requests of one time-out never do; when it fires for a request that has
// ended meanwhile, it waits for the next one still in flight.
class RequestDeadlines {
public:
    RequestDeadlines()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { expireDue(); });
    }
    RequestDeadlines(const RequestDeadlines &) = delete;
    RequestDeadlines &operator=(const RequestDeadlines &) = delete;

    // `expire` runs once, from the timer, when `deadline` passes before the entry is withdrawn.
    quint64 add(steady_clock::time_point deadline, std::function<void()> expire)
    {
        const quint64 id = ++m_lastId;
        m_pending.emplace(Key{deadline, id}, std::move(expire));
        if (!m_armedFor || deadline < *m_armedFor)
            armFor(deadline);
        return id;
    }

    // Nothing happens for an entry that has already expired.
    void withdraw(steady_clock::time_point deadline, quint64 id) { m_pending.erase(Key{deadline, id}); }

private:
    using Key = std::pair<steady_clock::time_point, quint64>;

    void armFor(steady_clock::time_point deadline)
    {
        m_armedFor = deadline;
        // Rounded up: a timer that fires early finds nothing due and waits again.
        const auto wait = ceil<milliseconds>(deadline - steady_clock::now());
        m_timer.start(std::max(wait, milliseconds(0)));
    }

    void expireDue()
    {
        m_armedFor.reset();
        const auto now = steady_clock::now();
        while (!m_pending.empty() && m_pending.begin()->first.first <= now) {
            const std::function<void()> expire = std::move(m_pending.begin()->second);
            m_pending.erase(m_pending.begin());
            expire();
        }
        if (!m_pending.empty())
            armFor(m_pending.begin()->first.first);
    }

    QTimer m_timer;
    std::map<Key, std::function<void()>> m_pending;
    std::optional<steady_clock::time_point> m_armedFor;
    quint64 m_lastId = 0;
};

} // namespace

// One network access manager and its connections. After a time-out the client moves to a fresh
// one: the network layer does not always reopen a host's connections once every one of them was
// aborted, and flushing its connection cache would kill the requests still in flight. The old one
// goes away with the last of its replies.
struct ApiPipeline::HttpSession {
    QNetworkAccessManager *network = new QNetworkAccessManager();
    RequestDeadlines deadlines;
    ~HttpSession() { network->deleteLater(); }
};

using request_rules::barePath;
using request_rules::entityKey;
using request_rules::queueable;
using request_rules::requiresMutationIdempotency;
using request_rules::selectsById;

namespace {

struct ReplyDeleter {
    std::shared_ptr<void> session; // keeps the reply's manager alive as long as the reply

    // Runs in the waiting call, which is resumed from the event loop and never from one of the
    // reply's own signals: a finished reply can go at once, without one more trip through the
    // event loop. One that was cut short goes later, once its abort has been delivered.
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        if (reply->isFinished()) {
            delete reply;
            return;
        }
        reply->abort();
        reply->deleteLater();
    }
};
using OwnedReply = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Waits for a reply's end or for the deadline, whichever comes first, and resumes the waiting call
// exactly once, from the event loop. What the reply's and the timer's handlers share is held by
// them, not by the waiting frame: a reply that ends just as the deadline passes (both handlers
// already under way) finds the wait already answered and touches nothing that is gone. The
// library's own wait with a time-out keeps a pointer into the waiting frame in a queued call, which
// a late end of the reply then runs on freed memory.
class ReplyEnd {
public:
    // `deadlines` outlives the wait: it belongs to the session the waiting call holds.
    ReplyEnd(QNetworkReply *reply, RequestDeadlines &deadlines, steady_clock::time_point deadline)
        : m_reply(reply), m_deadlines(deadlines), m_deadline(deadline)
    {
    }
    // The wait's entry is made when it suspends: a copy made before that owns none.
    ReplyEnd(const ReplyEnd &other)
        : m_reply(other.m_reply), m_deadlines(other.m_deadlines), m_deadline(other.m_deadline), m_state(other.m_state)
    {
    }
    ReplyEnd &operator=(const ReplyEnd &) = delete;
    ~ReplyEnd() { withdraw(); }

    bool await_ready() const { return m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_state->waiter = waiter;
        const auto answer = [state = m_state](bool finished) {
            if (std::exchange(state->answered, true))
                return;
            state->finished = finished;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state] { state->waiter.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [answer] { answer(true); });
        m_entry = m_deadlines.add(m_deadline, [answer] { answer(false); });
    }

    bool await_resume()
    {
        withdraw();
        return !m_state->waiter || m_state->finished;
    }

private:
    struct State {
        std::coroutine_handle<> waiter;
        bool answered = false;
        bool finished = false;
    };

    void withdraw()
    {
        if (m_entry)
            m_deadlines.withdraw(m_deadline, *std::exchange(m_entry, std::nullopt));
    }

    QNetworkReply *m_reply;
    RequestDeadlines &m_deadlines;
    steady_clock::time_point m_deadline;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::optional<quint64> m_entry;
};

} // namespace

struct ApiPipeline::Answer {
    int status = 0;
    QByteArray body;
};

// One token refresh that every request meeting a 401 at the same time waits for: with a server
// that rotates refresh tokens, a second refresh would be refused and wipe the first one's tokens.
struct ApiPipeline::RefreshFlight {
    QFuture<RefreshOutcome> outcome;
};

namespace {

Q_LOGGING_CATEGORY(lcAnswerCache, "quillmar.cache")

const QString kNetworkErrorMessage =
    QStringLiteral("Serveur Quillmar inaccessible. Les donnees locales restent disponibles.");

// Cookies would make requests depend on hidden state and add headers nobody asked for.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

QString secureHex(int byteCount)
{
    static constexpr char digits[] = "0123456789abcdef";
    // Drawn in one go: each draw from the system source is a system call, and every request
    // makes a key.
    std::array<quint32, 8> words{};
    const auto wordCount = static_cast<qsizetype>((byteCount + 3) / 4);
    Q_ASSERT(wordCount <= qsizetype(words.size()));
    QRandomGenerator::system()->fillRange(words.data(), wordCount);
    QString hex(byteCount * 2, Qt::Uninitialized);
    QChar *out = hex.data();
    for (int i = 0; i < byteCount; ++i) {
        const unsigned byte = (words[std::size_t(i / 4)] >> (8 * (i % 4))) & 0xFFu;
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 0xF]);
    }
    return hex;
}

qint64 microsecondsSinceEpoch()
{
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The server refused to renew the sign-in. The records another sign-in must not read go with the
// tokens; the changes nobody has received yet wait for the account that made them (the session
// knows whose they are and empties them for anyone else). The stores are held by the call: the
// client may be destroyed meanwhile.
QCoro::Task<> endRefusedSignIn(std::shared_ptr<SecureTokenStore> tokens, std::shared_ptr<OfflineStore> store)
{
    co_await tokens->clearTokens();
    co_await store->clearCache();
}

} // namespace

MutationOutcome MutationOutcome::of(const Json &answer)
{
    MutationOutcome outcome;
    outcome.answer = answer;
    outcome.queued = api_answer::wasQueued(answer);
    if (outcome.queued)
        outcome.outboxKey = json::stringMember(api_answer::dataObject(answer), "offline_operation_id");
    return outcome;
}

ApiPipeline::ApiPipeline(ApiClientOptions options)
    : m_baseUrl(normalizeBaseUrl(options.baseUrl))
    , m_tokenStore(std::move(options.tokenStore))
    , m_offlineStore(std::move(options.offlineStore))
    , m_timeout(options.timeout)
    , m_http(newHttpSession())
{
}

std::shared_ptr<ApiPipeline::HttpSession> ApiPipeline::newHttpSession()
{
    auto session = std::make_shared<HttpSession>();
    session->network->setCookieJar(new NoCookieJar(session->network));
    session->network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return session;
}

ApiPipeline::~ApiPipeline() = default;

QString ApiPipeline::normalizeBaseUrl(const QString &configured)
{
    return configured.endsWith(u'/') ? configured.chopped(1) : configured;
}

void ApiPipeline::close()
{
    m_closed = true;
    m_http->network->clearConnectionCache();
}

void ApiPipeline::setLastResponseOffline(bool offline)
{
    if (m_lastResponseOffline == offline)
        return;
    m_lastResponseOffline = offline;
    emit lastResponseOfflineChanged();
}

QCoro::Task<Json> ApiPipeline::send(QString method, QString path, ApiSendOptions options)
{
    // Every wait below can outlast the client (the application closing): after one, the client is
    // not touched again, and a change cut short is kept in the outbox, which the call holds.
    const QPointer<ApiPipeline> self(this);
    const std::shared_ptr<OfflineStore> outbox = m_offlineStore;
    std::optional<QString> key = options.idempotencyKey;
    QList<QPair<QByteArray, QByteArray>> headers{{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    QString tokenSent;
    std::optional<QByteArray> payload;
    Answer answer;
    std::shared_ptr<const std::exception> transportFailure;
    bool clientClosed = false;
    Origin origin;
    const bool mayQueue = options.authenticated && options.queueOnFailure && queueable(method, path);
    try {
        if (!key && requiresMutationIdempotency(method, path)) {
            key = co_await newIdempotencyKey();
            ensureOpen(self);
        }
        const QString requestId = co_await newIdempotencyKey();
        ensureOpen(self);
        headers.append({"X-Request-Id", requestId.toUtf8()});
        if (key)
            headers.append({"Idempotency-Key", key->toUtf8()});

        if (options.authenticated) {
            const std::optional<QString> token = co_await m_tokenStore->readAccessToken();
            ensureOpen(self);
            if (!token || token->isEmpty())
                throw ApiException(QStringLiteral("authentication_required"),
                                   QStringLiteral("Veuillez vous reconnecter."), 401);
            if (options.account || mayQueue) {
                origin.account = co_await m_tokenStore->readTokenAccount();
                ensureOpen(self);
                if (options.account && origin.account != options.account)
                    throw ApiException(QStringLiteral("authentication_required"),
                                       QStringLiteral("Veuillez vous reconnecter."), 401);
            }
            tokenSent = *token;
            headers.append({"Authorization", "Bearer " + token->toUtf8()});
            std::optional<qint64> establishment = options.establishmentId;
            if (!establishment) {
                establishment = co_await m_tokenStore->readActiveEstablishmentId();
                ensureOpen(self);
            }
            origin.establishment = establishment;
            if (establishment)
                headers.append({"X-Quillmar-Establishment", QByteArray::number(*establishment)});
        }

        if (method == QLatin1String("POST") || method == QLatin1String("PATCH"))
            payload = json::dump(options.body.value_or(Json::object()));
        else if (method != QLatin1String("GET") && method != QLatin1String("DELETE"))
            throw UnsupportedOperationError(json::toStd(QStringLiteral("Méthode HTTP non prise en charge: ") + method));

        answer = co_await exchange(method.toLatin1(), path, headers, payload);
    } catch (const TransportError &error) {
        transportFailure = std::make_shared<TransportError>(error);
    } catch (const ClientClosedError &) {
        clientClosed = true;
    }
    if (clientClosed) {
        // The application closed before the answer came: the change is kept, as it would be
        // offline, and goes out again under the same key (the server then counts it once).
        if (mayQueue) {
            const OfflineMutation mutation = queuedChange(method, path, options.body, key, origin);
            co_await outbox->enqueue(mutation);
        }
        throw ClientClosedError();
    }
    if (transportFailure) {
        co_return co_await offlineFallback(method, path, options.body, options.authenticated, options.queueOnFailure,
                                           key, transportFailure, origin);
    }
    // The server answered, whatever it said: the client is no longer cut off from it. A 401 that
    // sends the client to renew its sign-in is the exception until the renewal says how it went:
    // a renewal that cannot reach the server leaves the call as cut off as before.
    const bool renewing = answer.status == 401 && options.authenticated && options.retryOnUnauthorized;
    if (!renewing)
        setLastResponseOffline(false);

    if (renewing) {
        // Another request may have refreshed the tokens while this one was on its way, or ended
        // the sign-in: then there is nothing left to renew, and the 401 stands.
        const std::optional<QString> current = co_await m_tokenStore->readAccessToken();
        ensureOpen(self);
        if (current && !current->isEmpty()) {
            const RefreshOutcome outcome =
                *current != tokenSent ? RefreshOutcome::Refreshed : co_await refreshTokensShared();
            ensureOpen(self);
            if (outcome == RefreshOutcome::Refreshed) {
                ApiSendOptions retry = options;
                retry.idempotencyKey = key;
                retry.retryOnUnauthorized = false;
                co_return co_await send(method, path, retry);
            }
            if (outcome == RefreshOutcome::Failed) {
                // The server could not say whether the sign-in still holds (unreachable, 5xx, an
                // unreadable answer): the call is handled as if the server could not be reached,
                // so a read comes from the cache and a change waits in the outbox, and nobody is
                // signed out by a blip.
                const auto failure =
                    std::make_shared<TransportError>(QStringLiteral("the sign-in could not be renewed"), false);
                co_return co_await offlineFallback(method, path, options.body, options.authenticated,
                                                   options.queueOnFailure, key, failure, origin);
            }
        }
        // Refused, or nothing left to renew: the 401 is the server's last word.
        setLastResponseOffline(false);
    }

    // Not const: handed to the caller by a move, not copied.
    Json document = decode(answer.body, answer.status);
    if (answer.status >= 200 && answer.status <= 299) {
        emit serverAnswered();
        if (method == QLatin1String("GET") && options.authenticated)
            co_await writeAnswerCache(path, document, answer.body);
        co_return std::move(document);
    }
    throwErrorAnswer(document, answer.status);
}

QCoro::Task<ApiPipeline::Answer> ApiPipeline::exchange(QByteArray method, QString path,
                                                       QList<QPair<QByteArray, QByteArray>> headers,
                                                       std::optional<QByteArray> body)
{
    if (m_closed)
        throw TransportError(QStringLiteral("HTTP client closed"), false);
    const QPointer<ApiPipeline> self(this);

    const auto deadline = steady_clock::now() + m_timeout;
    QUrl url(m_baseUrl + path);

    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : std::as_const(headers))
            request.setRawHeader(name, value);

        const std::shared_ptr<HttpSession> session = m_http;
        QNetworkAccessManager &network = *session->network;
        QNetworkReply *raw = nullptr;
        if (method == "GET")
            raw = network.get(request);
        else if (method == "POST")
            raw = network.post(request, body.value_or(QByteArray()));
        else if (method == "DELETE")
            raw = network.deleteResource(request);
        else
            raw = network.sendCustomRequest(request, method, body.value_or(QByteArray()));
        const OwnedReply reply(raw, ReplyDeleter{session});

        // Refuse an oversized answer as soon as it announces or shows itself.
        auto tooLarge = std::make_shared<bool>(false);
        const auto checkSize = [reply = raw, tooLarge] {
            const auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (reply->bytesAvailable() > kMaxAnswerBytes ||
                (announced.isValid() && announced.toLongLong() > kMaxAnswerBytes)) {
                *tooLarge = true;
                reply->abort();
            }
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, checkSize);
        QObject::connect(raw, &QNetworkReply::readyRead, raw, checkSize);

        bool finished = false;
        if (steady_clock::now() < deadline) {
            ReplyEnd end(raw, session->deadlines, deadline);
            finished = co_await end;
        }
        if (!self)
            throw ClientClosedError();
        if (!finished) {
            // Aborting frees the connection: an abandoned request to a server that never answers
            // would otherwise hold it and stall every later request to that host.
            raw->disconnect();
            raw->abort();
            if (m_http == session)
                m_http = newHttpSession();
            throw TransportError(QStringLiteral("No complete answer within %1 ms").arg(m_timeout.count()), true);
        }

        const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        if (*tooLarge) {
            throw ApiException(QStringLiteral("invalid_response"),
                               QStringLiteral("Le serveur a retourné une réponse illisible."),
                               status != 0 ? std::optional<int>(status) : std::nullopt);
        }
        if (status == 0)
            throw TransportError(raw->errorString(), false);

        Answer answer{status, raw->readAll()};
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!redirect)
            co_return answer;

        // Redirects stay on the API's origin, so the token and keys never reach another host, and a
        // change is only ever re-sent as the same change: the network layer would turn a POST
        // into a GET on 301, 302 and 303, whose success would then drop a change that never happened.
        const QUrl target = url.resolved(QUrl(QString::fromUtf8(raw->rawHeader("Location"))));
        const bool keepsMethod = method == "GET" || status == 307 || status == 308;
        if (!target.isValid() || !sameOrigin(target, QUrl(m_baseUrl)) || !keepsMethod || hop >= kMaxRedirects)
            co_return answer;
        url = target;
    }
}

QCoro::Task<Json> ApiPipeline::offlineFallback(QString method, QString path, std::optional<Json> body,
                                               bool authenticated, bool queueOnFailure,
                                               std::optional<QString> idempotencyKey,
                                               std::shared_ptr<const std::exception> error, Origin origin)
{
    const QPointer<ApiPipeline> self(this);
    const std::shared_ptr<OfflineStore> store = m_offlineStore;
    if (method == QLatin1String("GET") && authenticated) {
        std::optional<Json> cached = co_await store->readCache(path);
        const QString bare = barePath(path);
        if (!cached && bare != path && !selectsById(path))
            cached = co_await store->readCache(bare);
        if (cached) {
            ensureOpen(self).setLastResponseOffline(true);
            Json document = *cached;
            Json meta = document.is_object() && document.contains("meta") ? map(document["meta"]) : Json::object();
            meta["offline"] = true;
            document["meta"] = std::move(meta);
            co_return document;
        }
        ensureOpen(self);
    }

    if (authenticated && queueOnFailure && queueable(method, path)) {
        const OfflineMutation mutation = queuedChange(method, path, body, idempotencyKey, origin);
        co_await store->enqueue(mutation);
        // Kept either way; only the caller that is gone is not told.
        ensureOpen(self).setLastResponseOffline(true);
        co_return Json{{"data", {{"queued", true}, {"offline_operation_id", json::toStd(mutation.id)}}},
                       {"meta", {{"api_version", "1.0"}, {"offline", true}}}};
    }

    throw ApiException(QStringLiteral("network_error"), kNetworkErrorMessage, std::nullopt, Json::object(),
                       std::move(error));
}

OfflineMutation ApiPipeline::queuedChange(const QString &method, const QString &path, const std::optional<Json> &body,
                                          const std::optional<QString> &idempotencyKey, const Origin &origin)
{
    const qint64 micros = microsecondsSinceEpoch();
    OfflineMutation mutation;
    mutation.id = idempotencyKey ? *idempotencyKey
                                 : QStringLiteral("%1-%2").arg(micros).arg(QRandomGenerator::system()->generate());
    mutation.method = method;
    mutation.path = path;
    mutation.body = body.value_or(Json::object());
    mutation.createdAt = QDateTime::currentDateTime();
    mutation.idempotencyKey = idempotencyKey;
    mutation.attempts = 0;
    mutation.status = QStringLiteral("pending");
    mutation.entityKey = entityKey(method, path, body);
    if (body && body->is_object() && body->contains("_revision") && !(*body)["_revision"].is_null())
        mutation.baseRevision = json::scalarText((*body)["_revision"]);
    mutation.accountId = origin.account;
    mutation.establishmentId = origin.establishment;
    return mutation;
}

QCoro::Task<ApiPipeline::RefreshOutcome> ApiPipeline::refreshTokensShared()
{
    if (m_refreshInFlight) {
        const QFuture<RefreshOutcome> pending = m_refreshInFlight->outcome;
        co_return co_await pending;
    }

    QPromise<RefreshOutcome> promise;
    m_refreshInFlight = std::make_shared<RefreshFlight>(RefreshFlight{promise.future()});
    promise.start();

    const QPointer<ApiPipeline> self(this);
    const std::shared_ptr<SecureTokenStore> tokens = m_tokenStore;
    const std::shared_ptr<OfflineStore> store = m_offlineStore;
    RefreshOutcome outcome = RefreshOutcome::Failed;
    std::exception_ptr failure;
    try {
        outcome = co_await refreshTokens();
        if (outcome == RefreshOutcome::Refused) {
            co_await endRefusedSignIn(tokens, store);
            if (self)
                emit signInRefused();
        }
    } catch (const ClientClosedError &) {
        promise.addResult(RefreshOutcome::Failed);
        promise.finish();
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    promise.addResult(outcome);
    promise.finish();
    if (self)
        m_refreshInFlight.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return outcome;
}

QCoro::Task<ApiPipeline::RefreshOutcome> ApiPipeline::refreshTokens()
{
    const QPointer<ApiPipeline> self(this);
    const std::shared_ptr<SecureTokenStore> tokens = m_tokenStore;
    const std::optional<QString> account = co_await tokens->readTokenAccount();
    const std::optional<QString> refreshToken = co_await tokens->readRefreshToken();
    if (!refreshToken || refreshToken->isEmpty())
        co_return RefreshOutcome::Refused;

    // Only the two JSON headers: no request id, bearer token, establishment or key.
    const QList<QPair<QByteArray, QByteArray>> headers{{QByteArray("Accept"), QByteArray("application/json")},
                                                       {QByteArray("Content-Type"), QByteArray("application/json")}};
    Json body = Json::object();
    body["refresh_token"] = json::toStd(*refreshToken);
    Answer answer;
    try {
        answer = co_await ensureOpen(self).exchange(QByteArray("POST"), QStringLiteral("/api/auth/refresh"), headers,
                                                    json::dump(body));
    } catch (const ClientClosedError &) {
        throw;
    } catch (const std::exception &) {
        // Unreachable, timed out or oversized: the server did not refuse anything.
        co_return RefreshOutcome::Failed;
    }

    // Another account signed in while the renewal was on its way: neither a refusal nor new
    // tokens of the previous sign-in may touch that account's.
    if (co_await tokens->readTokenAccount() != account)
        co_return RefreshOutcome::Failed;

    // Only the server's own refusal ends the sign-in. A blip, a 5xx, a captive portal, "try again
    // later" (408, 429) or an answer without usable tokens says nothing about it.
    const bool tryLater = answer.status == 408 || answer.status == 429;
    if (answer.status >= 400 && answer.status <= 499 && !tryLater)
        co_return RefreshOutcome::Refused;
    if (answer.status < 200 || answer.status > 299)
        co_return RefreshOutcome::Failed;
    const std::optional<Json> document = json::parse(answer.body);
    if (!document)
        co_return RefreshOutcome::Failed;
    try {
        co_await ensureOpen(self).saveTokensFrom(map(*document));
    } catch (const std::exception &) {
        co_return RefreshOutcome::Failed;
    }
    co_return RefreshOutcome::Refreshed;
}

namespace {

// Runs on by itself once its caller drops it. The row is queued on the database worker before
// this first suspends, so every read of the store issued afterwards finds it.
QCoro::Task<> writeCacheBehind(std::shared_ptr<OfflineStore> store, QString key, Json document)
{
    try {
        co_await store->writeCache(std::move(key), std::move(document));
    } catch (const std::exception &error) {
        // The caller already has its answer; only a later offline read misses this copy of it.
        qCWarning(lcAnswerCache).noquote() << "An answer could not be cached:" << error.what();
    }
}

} // namespace

QCoro::Task<> ApiPipeline::writeAnswerCache(const QString &path, const Json &document, QByteArray text)
{
    // A document whose "meta" is not an object cannot be cached; the answer itself is still good.
    if (document.contains("meta") && !document["meta"].is_object())
        co_return;
    // The caller does not wait for the disk: the rows are written behind its answer, in the order
    // of the requests, and the writes hold the store, which may outlive the client.
    const QString bare = barePath(path);
    const bool alsoBare = bare != path && !selectsById(path);
    if (auto *sqlite = dynamic_cast<SqliteOfflineStore *>(m_offlineStore.get())) {
        // The answer's own text is the document when it is an object (what decode keeps as it is);
        // anything else was replaced by an empty object, which is what must be stored.
        const qsizetype first = text.indexOf('{');
        if (first < 0 || !text.left(first).trimmed().isEmpty())
            text.clear();
        cacheAnswerBehind(*sqlite, path, document, text);
        if (alsoBare)
            cacheAnswerBehind(*sqlite, bare, document, text);
        co_return;
    }
    [[maybe_unused]] QCoro::Task<> exact = writeCacheBehind(m_offlineStore, path, document);
    if (alsoBare) {
        [[maybe_unused]] QCoro::Task<> general = writeCacheBehind(m_offlineStore, bare, document);
    }
}

Json ApiPipeline::decode(const QByteArray &body, int status)
{
    if (body.isEmpty())
        return Json::object();
    std::optional<Json> parsed = json::parse(body);
    if (!parsed) {
        throw ApiException(QStringLiteral("invalid_response"),
                           QStringLiteral("Le serveur a retourné une réponse illisible."), status);
    }
    return json::asObject(std::move(*parsed));
}

Json ApiPipeline::map(const Json &value)
{
    return json::asObject(value);
}

void ApiPipeline::throwErrorAnswer(const Json &document, int status)
{
    const Json error = document.contains("error") ? map(document["error"]) : Json::object();
    const QString code = json::stringMember(error, "code").value_or(QStringLiteral("api_error"));
    QString message =
        json::stringMember(error, "message")
            .value_or(json::stringMember(document, "detail").value_or(QStringLiteral("Une erreur est survenue.")));
    throw ApiException(code, message, status, error);
}

QCoro::Task<QString> ApiPipeline::newIdempotencyKey()
{
    const QString random = secureHex(16);
    const QString installation = co_await installationId();
    co_return QStringLiteral("quillmar-") + installation + u'-' + QString::number(microsecondsSinceEpoch()) + u'-' +
        random;
}

QCoro::Task<QString> ApiPipeline::installationId()
{
    // Held by the call itself: the client may be destroyed while the store answers.
    const std::shared_ptr<SecureTokenStore> tokens = m_tokenStore;
    const std::optional<QString> stored = co_await tokens->readInstallationId();
    if (stored && !stored->isEmpty())
        co_return *stored;
    const QString created = secureHex(24);
    co_await tokens->saveInstallationId(created);
    co_return created;
}

QCoro::Task<> ApiPipeline::saveTokensFrom(Json document)
{
    const Json data = document.contains("data") ? map(document["data"]) : Json::object();
    const auto access = json::stringMember(data, "access_token");
    const auto refresh = json::stringMember(data, "refresh_token");
    if (!access || !refresh || access->isEmpty() || refresh->isEmpty())
        throw ApiException(QStringLiteral("invalid_response"), QStringLiteral("Réponse de connexion incomplète."));
    co_await m_tokenStore->saveTokens(*access, *refresh);
}

QCoro::Task<Json> ApiPipeline::get(QString path)
{
    co_return co_await send(api_answer::kGet, std::move(path));
}

QCoro::Task<QList<Json>> ApiPipeline::recordList(QString path)
{
    Json document = co_await send(api_answer::kGet, std::move(path));
    co_return api_answer::recordList(std::move(document));
}

QCoro::Task<Json> ApiPipeline::dataObject(QString path)
{
    const Json document = co_await send(api_answer::kGet, std::move(path));
    co_return api_answer::dataObject(document);
}

QCoro::Task<Json> ApiPipeline::keyedSend(QString method, QString path, Json body, bool queueOnFailure)
{
    const QPointer<ApiPipeline> self(this);
    const QString key = co_await newIdempotencyKey();
    ApiSendOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    options.queueOnFailure = queueOnFailure;
    co_return co_await ensureOpen(self).send(std::move(method), std::move(path), std::move(options));
}
