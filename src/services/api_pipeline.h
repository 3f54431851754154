#pragma once

#include "quillmar_export.h"
#include "services/api_exception.h"
#include "services/api_request.h"
#include "services/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

struct OfflineMutation;
class OfflineStore;
class SecureTokenStore;

// The one way every request of the client goes: keys and headers, bearer token and establishment,
// a bound on the whole answer, the offline fallback and the outbox, one token refresh shared by
// every request that meets a 401 at the same time, the answer cache, decoding and error mapping.
// The endpoint groups only say what to send and how to read the answer.
class QUILLMAR_EXPORT ApiPipeline : public QObject {
    Q_OBJECT

public:
    // Larger answers are refused as unreadable: no screen of the client reads anything near it,
    // and a hostile or broken server must not exhaust the memory of a school's old computer.
    static constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    explicit ApiPipeline(ApiClientOptions options);
    ~ApiPipeline() override;

    // The base URL with one "/" at its very end removed.
    static QString normalizeBaseUrl(const QString &configured);

    const QString &baseUrl() const { return m_baseUrl; }
    bool lastResponseOffline() const { return m_lastResponseOffline; }
    // Shared: a call holds them across its waits, since they outlive the pipeline.
    const std::shared_ptr<SecureTokenStore> &tokenStore() const { return m_tokenStore; }
    const std::shared_ptr<OfflineStore> &offlineStore() const { return m_offlineStore; }

    // Closes the HTTP connections; later requests fail as if the server could not be reached.
    void close();

    // The whole answer document of one request, or the synthetic one of a change kept in the
    // outbox, or the cached one (its "meta" marked offline) of a read the server could not answer.
    QCoro::Task<Json> send(QString method, QString path, ApiSendOptions options = {});
    QCoro::Task<Json> get(QString path);
    // The object items of a GET's "data" list.
    QCoro::Task<QList<Json>> recordList(QString path);
    // The same items, each read by T::fromJson.
    template <typename T> QCoro::Task<QList<T>> records(QString path)
    {
        const QList<Json> items = co_await recordList(std::move(path));
        QList<T> read;
        read.reserve(items.size());
        for (const Json &item : items)
            read.append(T::fromJson(item));
        co_return read;
    }
    // A GET's "data" object, or an empty one.
    QCoro::Task<Json> dataObject(QString path);
    // A change sent under a key made for it here, before the first send: whatever becomes of the
    // answer, the server and the outbox know the change by that one key.
    QCoro::Task<Json> keyedSend(QString method, QString path, Json body, bool queueOnFailure);

    // A fresh Idempotency-Key: for a caller that must be able to send the same change again
    // under the same key.
    QCoro::Task<QString> newIdempotencyKey();
    // This installation's id, made and stored on first use.
    QCoro::Task<QString> installationId();
    // Stores the access and refresh tokens of a sign-in or refresh answer; fails on an incomplete one.
    QCoro::Task<> saveTokensFrom(Json document);

signals:
    void lastResponseOfflineChanged();
    // The server answered a request with a success: whatever shows the connection as lost can
    // stop doing so, even when the last answer already came from the server.
    void serverAnswered();
    // The server refused to renew the sign-in; the tokens and the answer cache are gone.
    void signInRefused();

private:
    struct Answer;
    struct RefreshFlight;
    struct HttpSession;
    enum class RefreshOutcome { Refreshed, Refused, Failed };

    QCoro::Task<Answer> exchange(QByteArray method, QString path, QList<QPair<QByteArray, QByteArray>> headers,
                                 std::optional<QByteArray> body);
    // Whose sign-in and which school a change that may be queued was sent under.
    struct Origin {
        std::optional<QString> account;
        std::optional<qint64> establishment;
    };

    QCoro::Task<Json> offlineFallback(QString method, QString path, std::optional<Json> body, bool authenticated,
                                      bool queueOnFailure, std::optional<QString> idempotencyKey,
                                      std::shared_ptr<const std::exception> error, Origin origin);
    QCoro::Task<RefreshOutcome> refreshTokensShared();
    QCoro::Task<RefreshOutcome> refreshTokens();
    // `text` is the answer's JSON as it came, stored as it is when it is the document's own.
    QCoro::Task<> writeAnswerCache(const QString &path, const Json &document, QByteArray text);

    static Json decode(const QByteArray &body, int status);
    static Json map(const Json &value);
    // The outbox entry for a change that could not be sent; its id is the idempotency key.
    static OfflineMutation queuedChange(const QString &method, const QString &path, const std::optional<Json> &body,
                                        const std::optional<QString> &idempotencyKey, const Origin &origin);
    [[noreturn]] static void throwErrorAnswer(const Json &document, int status);
    static std::shared_ptr<HttpSession> newHttpSession();

    void setLastResponseOffline(bool offline);

    QString m_baseUrl;
    std::shared_ptr<SecureTokenStore> m_tokenStore;
    std::shared_ptr<OfflineStore> m_offlineStore;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<HttpSession> m_http;
    std::shared_ptr<RefreshFlight> m_refreshInFlight;
    bool m_lastResponseOffline = false;
    bool m_closed = false;
};

// Any wait inside a call of the client (the network, the database, the keyring) can outlast the
// client: the application closes while the call waits, and the pipeline and its groups go with
// the client. After a wait, a call touches its pipeline or group only through this check, and
// ends with ClientClosedError when they are gone. What the call needs of the stores it holds
// itself, since they outlive the client.
inline ApiPipeline &ensureOpen(const QPointer<ApiPipeline> &pipeline)
{
    if (!pipeline)
        throw ClientClosedError();
    return *pipeline;
}
