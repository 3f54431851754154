#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class OfflineStore;
class QNetworkAccessManager;
class SecureTokenStore;

// What a client is built from. The application uses the defaults of ApiClient(); tests give their
// own loopback server, token store and database folder.
struct QUILLMAR_EXPORT ApiClientOptions {
    QString baseUrl;                                // the API root, one trailing "/" is removed
    std::shared_ptr<SecureTokenStore> tokenStore;   // the shared stateless token store
    std::shared_ptr<OfflineStore> offlineStore;     // owned by the client
    std::chrono::milliseconds timeout{std::chrono::seconds(20)}; // bound on each whole answer
};

// The named options of one request through the pipeline.
struct ApiSendOptions {
    bool authenticated = true;
    std::optional<Json> body;
    std::optional<QString> idempotencyKey; // a key the caller made or kept (replays keep theirs)
    bool queueOnFailure = true;
    bool retryOnUnauthorized = true;
};

// The application's one REST client. Every call goes through one pipeline: keys and headers,
// bearer token and establishment, a bound on the whole answer, the offline fallback, one token
// refresh and retry on 401, the answer cache, decoding and error mapping.
class QUILLMAR_EXPORT ApiClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool lastResponseOffline READ lastResponseOffline NOTIFY lastResponseOfflineChanged)

public:
    static constexpr std::chrono::seconds kRequestTimeout{20};
    // Larger answers are refused as unreadable: no screen of the client reads anything near it,
    // and a hostile or broken server must not exhaust the memory of a school's old computer.
    static constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    // The product's client: the configured base URL, the shared token store, and the local
    // database in the user's documents folder.
    explicit ApiClient(QObject *parent = nullptr);
    explicit ApiClient(ApiClientOptions options, QObject *parent = nullptr);
    ~ApiClient() override;

    // The base URL with one "/" at its very end removed.
    static QString normalizeBaseUrl(const QString &configured);

    const QString &baseUrl() const { return m_baseUrl; }
    bool lastResponseOffline() const { return m_lastResponseOffline; }
    SecureTokenStore &tokenStore() const { return *m_tokenStore; }
    OfflineStore &offlineStore() const { return *m_offlineStore; }

    // Closes the HTTP connections; later requests fail as if the server could not be reached.
    void close();

    // ---- Account and session endpoints ----

    // ---- Pupil and module-record endpoints ----

    // ---- Outbox replay and registration conflicts ----

signals:
    void lastResponseOfflineChanged();

private:
    friend class ApiClientTestAccess;

    using SendOptions = ApiSendOptions;
    struct Answer;
    struct RefreshFlight;
    enum class RefreshOutcome { Refreshed, Refused, Failed };

    QCoro::Task<Json> send(QString method, QString path, SendOptions options = {});
    QCoro::Task<Answer> exchange(QByteArray method, QString path, QList<QPair<QByteArray, QByteArray>> headers,
                                 std::optional<QByteArray> body);
    QCoro::Task<Json> offlineFallback(QString method, QString path, std::optional<Json> body, bool authenticated,
                                      bool queueOnFailure, std::optional<QString> idempotencyKey,
                                      std::shared_ptr<const std::exception> error);
    QCoro::Task<RefreshOutcome> refreshTokensShared();
    QCoro::Task<RefreshOutcome> refreshTokens();
    QCoro::Task<> wipeLocalSignIn();
    QCoro::Task<> writeAnswerCache(const QString &path, const Json &document);

    static Json decode(const QByteArray &body, int status);
    static Json map(const Json &value);
    static bool requiresMutationIdempotency(const QString &method, const QString &path);
    static bool queueable(const QString &method, const QString &path);
    static QString entityKey(const QString &method, const QString &path, const std::optional<Json> &body);
    [[noreturn]] static void throwErrorAnswer(const Json &document, int status);
    QCoro::Task<QString> newIdempotencyKey();
    QCoro::Task<QString> installationId();
    QCoro::Task<> saveTokensFrom(Json document);

    void setLastResponseOffline(bool offline);

    QString m_baseUrl;
    std::shared_ptr<SecureTokenStore> m_tokenStore;
    std::shared_ptr<OfflineStore> m_offlineStore;
    std::chrono::milliseconds m_timeout;
    struct HttpSession;
    static std::shared_ptr<HttpSession> newHttpSession();
    std::shared_ptr<HttpSession> m_http;
    std::shared_ptr<RefreshFlight> m_refreshInFlight;
    bool m_lastResponseOffline = false;
    bool m_closed = false;
};
