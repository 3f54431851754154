/*
 * Sign-in, session, establishment, web hand-off, device and dashboard endpoints. login and
 * loginWithCode share one path: they fetch the installation id, post without authentication, store
 * the tokens, read the user, and then keep or replace the active establishment. logout clears the
 * tokens and the local store even when its request fails, unless the client is closed. Several
 * methods copy the token and offline store pointers before their first suspension, so those stores
 * stay alive across the awaits.
 */
#include "services/api_client.h"

#include "services/api_answer.h"
#include "services/api_client_open.h"
#include "services/api_exception.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"

#include <stdexcept>

using namespace api_answer;

namespace {

ApiException incompleteSignIn()
{
    // Thrown when a sign-in answer has no user object under "data".
    return ApiException(QStringLiteral("invalid_response"), QStringLiteral("Réponse de connexion incomplète."));
}

ApiException handoffUnavailable()
{
    return ApiException(QStringLiteral("web_handoff_unavailable"),
                        QStringLiteral("Lien de connexion web indisponible."));
}

// The tokens are already stored when the user is read; an answer without a user object is as
// unusable as one without tokens.
ApiUser signedInUser(const Json &document)
{
    const Json data = dataObject(document);
    const auto user = data.find("user");
    if (user == data.end() || !user->is_object())
        throw incompleteSignIn();
    return ApiUser::fromJson(*user);
}

// Keeps the establishment chosen last while it is still one of the user's.
QCoro::Task<> storeDefaultEstablishment(const SecureTokenStore &tokens, ApiUser user)
{
    // Example: with 7 stored and establishments {3, 7}, nothing changes. With 9 stored, the user's
    // current establishment is saved; if the user has none, 9 stays.
    const std::optional<qint64> stored = co_await tokens.readActiveEstablishmentId();
    if (stored) {
        for (const ApiEstablishment &establishment : user.establishments) {
            if (establishment.id == *stored)
                co_return;
        }
    }
    if (user.establishment)
        co_await tokens.saveActiveEstablishmentId(user.establishment->id);
}

} // namespace

QCoro::Task<ApiUser> ApiClient::login(QString email, QString password)
{
    const QPointer<ApiClient> self(this);
    // The shared_ptr keeps the token store alive across the awaits; the QPointer guards only the
    // client.
    const std::shared_ptr<SecureTokenStore> tokens = m_tokenStore;
    const QString device = co_await installationId();
    Json body = Json::object();
    // The email is trimmed, but the password is sent exactly as typed.
    body["email"] = json::toStd(email.trimmed());
    body["password"] = json::toStd(password);
    body["device_id"] = json::toStd(device);
    SendOptions options;
    // Sent without authentication, since no session exists yet.
    options.authenticated = false;
    options.body = std::move(body);
    const QString path = QStringLiteral("/api/auth/login");
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    co_await saveTokensFrom(document);
    const ApiUser user = signedInUser(document);
    // The establishment step runs only after a user was read, so an incomplete answer leaves the
    // stored choice untouched.
    co_await storeDefaultEstablishment(*tokens, user);
    co_return user;
}

QCoro::Task<ApiUser> ApiClient::loginWithCode(QString code)
{
    const QPointer<ApiClient> self(this);
    const std::shared_ptr<SecureTokenStore> tokens = m_tokenStore;
    const QString device = co_await installationId();
    Json body = Json::object();
    body["code"] = json::toStd(code.trimmed());
    body["device_id"] = json::toStd(device);
    SendOptions options;
    options.authenticated = false;
    options.body = std::move(body);
    const QString path = QStringLiteral("/api/auth/code");
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    co_await saveTokensFrom(document);
    const ApiUser user = signedInUser(document);
    co_await storeDefaultEstablishment(*tokens, user);
    co_return user;
}

QCoro::Task<ApiUser> ApiClient::me()
{
    const QString method = QStringLiteral("GET");
    const QString path = QStringLiteral("/api/me");
    const SendOptions options;
    const Json document = co_await send(method, path, options);
    const Json data = dataObject(document);
    // Unlike sign-in, a missing user does not throw: ApiUser is built from an empty object.
    co_return ApiUser::fromJson(data.contains("user") ? json::asObject(data["user"]) : Json::object());
}

QCoro::Task<bool> ApiClient::hasSession()
{
    const std::shared_ptr<SecureTokenStore> tokens = m_tokenStore;
    const std::optional<QString> access = co_await tokens->readAccessToken();
    const std::optional<QString> refresh = co_await tokens->readRefreshToken();
    // A session needs both tokens, each one present and non-empty.
    co_return access && !access->isEmpty() && refresh && !refresh->isEmpty();
}

QCoro::Task<> ApiClient::logout()
{
    const QPointer<ApiClient> self(this);
    const std::shared_ptr<SecureTokenStore> tokens = m_tokenStore;
    const std::shared_ptr<OfflineStore> store = m_offlineStore;
    const std::optional<QString> refresh = co_await tokens->readRefreshToken();
    Json body = Json::object();
    // With no refresh token stored, the request is still sent, with an empty body.
    if (refresh && !refresh->isEmpty())
        body["refresh_token"] = json::toStd(*refresh);
    SendOptions options;
    options.body = std::move(body);
    options.retryOnUnauthorized = false;
    const QString path = QStringLiteral("/api/auth/logout");

    std::exception_ptr failure;
    try {
        co_await ensureOpen(self).send(kPost, path, options);
    } catch (const ClientClosedError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // Signing out must leave nothing behind, even when the server never heard of it.
    co_await tokens->clearTokens();
    co_await store->clearAll();
    // Rethrown after clearing, so the caller still learns that the server call failed.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ApiClient::selectEstablishment(ApiEstablishment establishment)
{
    const QString path =
        QStringLiteral("/api/establishments/") + QString::number(establishment.id) + QStringLiteral("/select");
    // Sent under the establishment active until now; the new one is stored only once accepted.
    const SendOptions options;
    co_await send(kPost, path, options);
    // Saved only after send returns; a failing send throws and leaves the previous id stored.
    co_await m_tokenStore->saveActiveEstablishmentId(establishment.id);
}

QCoro::Task<QUrl> ApiClient::webHandoffUrl()
{
    const QString path = QStringLiteral("/api/auth/web-handoff");
    const SendOptions options;
    const Json document = co_await send(kPost, path, options);
    const std::optional<QString> text = json::stringMember(dataObject(document), "url");
    // A missing or empty "url" gives web_handoff_unavailable. A text that is not a valid URL in
    // strict mode gives std::invalid_argument, and a non-web address gives web_handoff_unavailable
    // again.
    if (!text || text->isEmpty())
        throw handoffUnavailable();
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        throw std::invalid_argument("web hand-off address is not a URI reference");
    // The address leaves the application: a file:, custom-scheme or script address must not.
    if (!isWebAddress(url))
        throw handoffUnavailable();
    co_return url;
}

QCoro::Task<> ApiClient::registerDevice(QString platform, std::optional<QString> pushToken)
{
    const QPointer<ApiClient> self(this);
    const QString installation = co_await installationId();
    Json body = Json::object();
    body["installation_id"] = json::toStd(installation);
    body["platform"] = json::toStd(platform);
    // The push token is left out only when absent; an empty string is still sent.
    if (pushToken)
        body["push_token"] = json::toStd(*pushToken);
    body["app_version"] = "1.0.0";
    SendOptions options;
    options.body = std::move(body);
    const QString path = QStringLiteral("/api/devices");
    co_await ensureOpen(self).send(kPost, path, options);
}

QCoro::Task<> ApiClient::unregisterDevice()
{
    const QPointer<ApiClient> self(this);
    const QString installation = co_await installationId();
    // The installation id is percent-encoded so it stays a single path segment.
    const QString path = QStringLiteral("/api/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(installation));
    SendOptions options;
    options.queueOnFailure = false;
    const QString method = QStringLiteral("DELETE");
    co_await ensureOpen(self).send(method, path, options);
}

QCoro::Task<DashboardData> ApiClient::dashboard()
{
    const QString method = QStringLiteral("GET");
    const QString path = QStringLiteral("/api/dashboard");
    const SendOptions options;
    const Json document = co_await send(method, path, options);
    // A missing "data" object yields DashboardData built from an empty object.
    co_return DashboardData::fromJson(dataObject(document));
}
