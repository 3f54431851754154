#include "services/account_api.h"

#include "services/api_answer.h"
#include "services/api_exception.h"
#include "services/api_pipeline.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"

#include <stdexcept>

using namespace api_answer;

namespace {

ApiException incompleteSignIn()
{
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

QCoro::Task<ApiUser> AccountApi::signIn(QString path, Json body)
{
    const QPointer<ApiPipeline> self(&m_pipeline);
    const std::shared_ptr<SecureTokenStore> tokens = m_pipeline.tokenStore();
    const QString device = co_await m_pipeline.installationId();
    body["device_id"] = json::toStd(device);
    ApiSendOptions options;
    options.authenticated = false;
    options.body = std::move(body);
    const Json document = co_await ensureOpen(self).send(kPost, path, options);
    const Json data = dataObject(document);
    const auto access = json::stringMember(data, "access_token");
    const auto refresh = json::stringMember(data, "refresh_token");
    if (!access || !refresh || access->isEmpty() || refresh->isEmpty())
        throw incompleteSignIn();
    const ApiUser user = signedInUser(document);
    // The tokens are stored with the account they were given to: changes queued under the
    // previous sign-in are never sent with them.
    co_await tokens->saveSignIn(QString::number(user.id), *access, *refresh);
    co_await storeDefaultEstablishment(*tokens, user);
    co_return user;
}

QCoro::Task<ApiUser> AccountApi::login(QString email, QString password)
{
    Json body = Json::object();
    body["email"] = json::toStd(email.trimmed());
    body["password"] = json::toStd(password);
    co_return co_await signIn(QStringLiteral("/api/auth/login"), std::move(body));
}

QCoro::Task<ApiUser> AccountApi::loginWithCode(QString code)
{
    Json body = Json::object();
    body["code"] = json::toStd(code.trimmed());
    co_return co_await signIn(QStringLiteral("/api/auth/code"), std::move(body));
}

QCoro::Task<ApiUser> AccountApi::me()
{
    const Json data = co_await m_pipeline.dataObject(QStringLiteral("/api/me"));
    co_return ApiUser::fromJson(data.contains("user") ? json::asObject(data["user"]) : Json::object());
}

QCoro::Task<bool> AccountApi::hasSession()
{
    const std::shared_ptr<SecureTokenStore> tokens = m_pipeline.tokenStore();
    const std::optional<QString> access = co_await tokens->readAccessToken();
    const std::optional<QString> refresh = co_await tokens->readRefreshToken();
    co_return access && !access->isEmpty() && refresh && !refresh->isEmpty();
}

QCoro::Task<> AccountApi::logout(std::optional<QString> account, std::optional<QSet<QString>> entries)
{
    const QPointer<ApiPipeline> self(&m_pipeline);
    const std::shared_ptr<SecureTokenStore> tokens = m_pipeline.tokenStore();
    const std::shared_ptr<OfflineStore> store = m_pipeline.offlineStore();
    const std::optional<QString> refresh = co_await tokens->readRefreshToken();
    Json body = Json::object();
    if (refresh && !refresh->isEmpty())
        body["refresh_token"] = json::toStd(*refresh);
    ApiSendOptions options;
    options.body = std::move(body);
    options.retryOnUnauthorized = false;
    const QString path = QStringLiteral("/api/auth/logout");

    std::exception_ptr failure;
    try {
        co_await ensureOpen(self).send(kPost, path, options);
    } catch (...) {
        // Also when the client closes meanwhile: the sign-out was asked for, and its local part
        // needs only the stores this call holds.
        failure = std::current_exception();
    }
    // Signing out must leave nothing of this sign-in behind, even when the server never heard
    // of it. Another account's changes, kept for its own next sign-in, are not this one's to drop.
    co_await tokens->clearTokens();
    if (account)
        co_await store->forgetAccount(*account, std::move(entries));
    else
        co_await store->clearAll();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AccountApi::selectEstablishment(ApiEstablishment establishment)
{
    const std::shared_ptr<SecureTokenStore> tokens = m_pipeline.tokenStore();
    const QString path =
        QStringLiteral("/api/establishments/") + QString::number(establishment.id) + QStringLiteral("/select");
    // Sent under the establishment active until now; the new one is stored only once accepted.
    co_await m_pipeline.send(kPost, path);
    co_await tokens->saveActiveEstablishmentId(establishment.id);
}

QCoro::Task<QUrl> AccountApi::webHandoffUrl()
{
    const Json document = co_await m_pipeline.send(kPost, QStringLiteral("/api/auth/web-handoff"));
    const std::optional<QString> text = json::stringMember(dataObject(document), "url");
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

QCoro::Task<> AccountApi::registerDevice(QString platform, std::optional<QString> pushToken)
{
    const QPointer<ApiPipeline> self(&m_pipeline);
    const QString installation = co_await m_pipeline.installationId();
    Json body = Json::object();
    body["installation_id"] = json::toStd(installation);
    body["platform"] = json::toStd(platform);
    if (pushToken)
        body["push_token"] = json::toStd(*pushToken);
    body["app_version"] = "1.0.0";
    ApiSendOptions options;
    options.body = std::move(body);
    co_await ensureOpen(self).send(kPost, QStringLiteral("/api/devices"), options);
}

QCoro::Task<> AccountApi::unregisterDevice()
{
    const QPointer<ApiPipeline> self(&m_pipeline);
    const QString installation = co_await m_pipeline.installationId();
    const QString path = QStringLiteral("/api/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(installation));
    ApiSendOptions options;
    options.queueOnFailure = false;
    co_await ensureOpen(self).send(QStringLiteral("DELETE"), path, options);
}

QCoro::Task<DashboardData> AccountApi::dashboard()
{
    const Json data = co_await m_pipeline.dataObject(QStringLiteral("/api/dashboard"));
    co_return DashboardData::fromJson(data);
}
