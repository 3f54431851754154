#include "controllers/session_controller.h"

#include "controllers/session_lifecycle.h"
#include "models/qml_values.h"
#include "services/account_api.h"
#include "services/api_answer.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/api_pipeline.h"
#include "services/detached_task.h"
#include "services/offline_store.h"
#include "services/protected_storage.h"
#include "services/push_notification_service.h"
#include "services/secure_token_store.h"
#include "services/sign_in_refusals.h"
#include "services/sync_api.h"

#include <QtCore/QPointer>

#include <qcoro/qcorosignal.h>

#include <exception>
#include <utility>

namespace {

const QString kDevicePlatform = QStringLiteral("android");

// A failure that says nothing about the sign-in itself: the stored tokens may still be good.
// Unreachable, timed out, a server error, "try again later" or an answer nobody can read.
bool isTransient(const ApiException &error)
{
    const int status = error.statusCode().value_or(0);
    return error.code() == QLatin1String("network_error") || error.code() == QLatin1String("invalid_response") ||
           status >= 500 || status == 408 || status == 429;
}

// A sign-in is a fresh start: changes that waited out a backoff (after the session ended in the
// middle of a replay, say) go out with this sign-in's replay instead of minutes later. Conflicts
// stay as they are: they wait for a decision, not for the server.
QCoro::Task<> makeQueuedChangesDue(OfflineStore &store)
{
    const OutboxEdit dueNow = [](QList<OfflineMutation> current) {
        for (OfflineMutation &mutation : current) {
            if (mutation.status != QLatin1String("conflict"))
                mutation.nextAttemptAt.reset();
        }
        return current;
    };
    co_await store.updateOutbox(dueNow);
}

// What an earlier sign-in of this device kept under `path`: the answer's "data", or nothing.
QCoro::Task<std::optional<Json>> keptData(OfflineStore &store, QString path)
{
    const std::optional<Json> cached = co_await store.readCache(path);
    if (!cached)
        co_return std::nullopt;
    co_return api_answer::dataObject(*cached);
}

Json establishmentJson(const ApiEstablishment &establishment)
{
    Json object{{"id", establishment.id}, {"name", json::toStd(establishment.name)}};
    if (establishment.logoUrl)
        object["logo_url"] = json::toStd(*establishment.logoUrl);
    return object;
}

// The user as the profile endpoint would send it, so that ApiUser::fromJson reads it back unchanged.
Json userJson(const ApiUser &user)
{
    Json object{{"id", user.id}, {"identifier", json::toStd(user.identifier)}};
    if (user.firstName)
        object["first_name"] = json::toStd(*user.firstName);
    if (user.lastName)
        object["last_name"] = json::toStd(*user.lastName);
    Json roles = Json::array();
    for (const QString &role : user.roles)
        roles.push_back(json::toStd(role));
    object["roles"] = std::move(roles);
    if (user.establishment)
        object["establishment"] = establishmentJson(*user.establishment);
    Json list = Json::array();
    for (const ApiEstablishment &establishment : user.establishments)
        list.push_back(establishmentJson(establishment));
    object["establishments"] = std::move(list);
    return object;
}

} // namespace

SessionController::SessionController(ApiClient &api, PushNotificationService *push, QObject *parent)
    : QObject(parent), m_api(api), m_push(push ? *push : PushNotificationService::instance())
{
    // The service forwards token renewals only once push is set up, so on desktop this source
    // never delivers anything.
    m_subscriptions.append(connect(&m_push, &PushNotificationService::tokenRefreshed, this,
                                   [this](const QString &token) { quillmar::startDetached(updatePushToken(token)); }));
    m_subscriptions.append(connect(&m_push, &PushNotificationService::events, this, [this](PushMessageEvent) {
        if (m_user)
            quillmar::startDetached(refreshOnPush());
    }));
    auto *lifecycle = new SessionLifecycle(*this);
    connect(&SignInRefusals::instance(), &SignInRefusals::refused, lifecycle,
            [this, lifecycle](const ApiClient *client) {
        // A sign-out in progress ends the session anyway, and a sign-in that meets this
        // reports its own failure on the login screen.
        if (client != &m_api || lifecycle->signingOut)
            return;
        // Nothing may look signed in any more. The queued changes and the conflicts stay
        // with the account that owns the local store and go out when it signs in again.
        m_user.reset();
        m_dashboard.reset();
        m_pendingOperations = 0;
        m_offline = false;
        m_syncMessage.reset();
        notify();
        if (!lifecycle->signingIn)
            emit lifecycle->sessionEnded();
    });
    // The indicators follow the queue and the connection as they change, not only at the points
    // where the session notifies.
    m_syncLinks.append(connect(this, &SessionController::changed, this, &SessionController::syncStateChanged));
    m_syncLinks.append(connect(&m_api.offlineStore().events(), &OfflineStoreEvents::queueChanged, this,
                               [this] { quillmar::startDetached(recountQueue()); }));
    m_syncLinks.append(connect(&m_api, &ApiClient::lastResponseOfflineChanged, this, [this] {
        if (m_offline && !m_api.lastResponseOffline()) {
            m_offline = false;
            emit syncStateChanged();
        }
    }));
    // A start on what this device kept (the server failed, it was not cut off) shows the offline
    // state while the client's own flag is already false: a success ends it all the same.
    m_syncLinks.append(connect(&m_api, &ApiClient::serverAnswered, this, [this] {
        if (m_offline) {
            m_offline = false;
            emit syncStateChanged();
        }
    }));
    m_syncLinks.append(connect(&m_api, &ApiClient::syncProgress, this, [this](int done, int total) {
        if (!m_syncing)
            return;
        m_syncDone = done;
        m_syncTotal = total;
        emit syncStateChanged();
    }));
}

SessionController::~SessionController()
{
    dispose();
}

void SessionController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    disconnect(&SignInRefusals::instance(), nullptr, &SessionLifecycle::of(*this), nullptr);
    for (const QMetaObject::Connection &link : std::as_const(m_syncLinks))
        disconnect(link);
    // Listeners of the change notifier are dropped with it.
    disconnect(this, &SessionController::changed, nullptr, nullptr);
}

std::optional<QString> SessionController::syncMessageFor(const OfflineSyncResult &result)
{
    std::optional<QString> message;
    if (result.synced >= 1)
        message = QString::number(result.synced) + QStringLiteral(" modification(s) synchronisee(s).");
    else if (result.pending >= 1)
        message = QString::number(result.pending) + QStringLiteral(" modification(s) en attente de connexion.");
    if (result.conflicts >= 1)
        message = QString::number(result.conflicts) + QStringLiteral(" modification(s) a verifier.");
    return message;
}

QCoro::Task<> SessionController::restore()
{
    // Each step below may end after the controller is gone (its owner closed meanwhile): it then
    // stops without touching it.
    const QPointer<SessionController> self(this);
    ApiClient &api = m_api;
    std::exception_ptr failure;
    try {
        const bool hasSession = co_await api.account().hasSession();
        if (!self)
            co_return;
        if (hasSession) {
            bool signInRefused = false;
            bool fromLocalData = false;
            try {
                ApiUser restored = co_await api.account().me();
                if (!self)
                    co_return;
                m_user = restored;
                co_await claimLocalStore(restored, false);
                if (!self)
                    co_return;
                DashboardData dashboard = co_await api.account().dashboard();
                if (!self)
                    co_return;
                m_dashboard = std::move(dashboard);
                m_offline = api.lastResponseOffline();
                co_await registerPushDevice();
                if (!self)
                    co_return;
                co_await syncOfflineChangesImpl(false);
                if (!self)
                    co_return;
                // The dashboard was read before the replay: what the replay sent is missing from it.
                if (m_lastReplaySynced > 0) {
                    try {
                        DashboardData reloaded = co_await api.account().dashboard();
                        if (!self)
                            co_return;
                        m_dashboard = std::move(reloaded);
                        m_offline = api.lastResponseOffline();
                    } catch (const ApiException &) {
                        // The first read stands; the user is signed in all the same.
                    }
                }
            } catch (const ApiException &error) {
                if (!self)
                    co_return;
                // Unreachable or failing server: the sign-in may well be valid, so the start goes
                // on from what this device kept, as a start without a connection does, and the
                // queued changes wait for the server. Only a refusal ends the sign-in.
                signInRefused = !isTransient(error);
                fromLocalData = !signInRefused;
                if (signInRefused) {
                    m_user.reset();
                    m_dashboard.reset();
                }
            }
            if (signInRefused) {
                co_await api.tokenStore().clearTokens();
            } else if (fromLocalData) {
                // As a start without a connection: the profile and the dashboard this device kept.
                // With no profile kept, nobody is signed in and the tokens wait for the next start.
                OfflineStore &store = api.offlineStore();
                const QString mePath = QStringLiteral("/api/me");
                const QString dashboardPath = QStringLiteral("/api/dashboard");
                std::optional<Json> me;
                if (!m_user)
                    me = co_await keptData(store, mePath);
                if (!self)
                    co_return;
                if (me && me->contains("user") && (*me)["user"].is_object())
                    m_user = ApiUser::fromJson((*me)["user"]);
                std::optional<Json> board;
                if (m_user && !m_dashboard)
                    board = co_await keptData(store, dashboardPath);
                if (!self)
                    co_return;
                if (board)
                    m_dashboard = DashboardData::fromJson(*board);
                if (m_user) {
                    m_offline = true;
                    // The queue is this user's to see and to send: it is counted, and what the
                    // server takes now goes out at once rather than at the next refresh.
                    co_await claimLocalStore(*m_user, false);
                    if (!self)
                        co_return;
                    co_await syncOfflineChangesImpl(false);
                    if (!self)
                        co_return;
                    if (m_lastReplaySynced > 0)
                        m_offline = false;
                } else {
                    m_dashboard.reset();
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_initialized = true;
    notify();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> SessionController::login(QString email, QString password)
{
    return authenticate(SignIn::Password, std::move(email), std::move(password));
}

QCoro::Task<bool> SessionController::loginWithCode(QString code)
{
    return authenticate(SignIn::Code, std::move(code), QString());
}

QCoro::Task<ApiUser> SessionController::signInCall(SignIn kind, QString first, QString second)
{
    if (kind == SignIn::Password)
        co_return co_await m_api.account().login(first, second);
    co_return co_await m_api.account().loginWithCode(first);
}

QCoro::Task<bool> SessionController::authenticate(SignIn kind, QString first, QString second)
{
    const QPointer<SessionController> self(this);
    ApiClient &api = m_api;
    // The store is stateless over the protected storage: this copy serves the steps below that
    // may run after the client is gone.
    const SecureTokenStore tokens(api.tokenStore().storage());
    SessionLifecycle &lifecycle = SessionLifecycle::of(*this);
    m_busy = true;
    lifecycle.signingIn = true;
    m_errorMessage.reset();
    notify();
    try {
        const ApiUser signedInUser = co_await signInCall(kind, first, second);
        if (!self)
            co_return false;
        m_user = signedInUser;
        // Before anything is replayed or read back: the local store may be another account's.
        co_await claimLocalStore(signedInUser, true);
        if (!self)
            co_return false;
        co_await makeQueuedChangesDue(api.offlineStore());
        if (!self)
            co_return false;
        co_await cacheSignedInUser(signedInUser);
        if (!self)
            co_return false;
        co_await syncOfflineChangesImpl(false);
        if (!self)
            co_return false;
        DashboardData dashboard = co_await api.account().dashboard();
        if (!self)
            co_return false;
        m_dashboard = std::move(dashboard);
        co_await registerPushDevice();
        if (!self)
            co_return false;
    } catch (const ApiException &error) {
        if (!self)
            co_return false;
        m_errorMessage = error.message();
        m_user.reset();
        m_dashboard.reset();
        m_busy = false;
        lifecycle.signingIn = false;
        notify();
        co_return false;
    } catch (...) {
        if (self) {
            // Nobody is signed in on a local store that could not be claimed: the login screen
            // stays and says why.
            m_user.reset();
            m_dashboard.reset();
            m_busy = false;
            lifecycle.signingIn = false;
            notify();
        }
        throw;
    }
    m_offline = m_api.lastResponseOffline();
    m_busy = false;
    lifecycle.signingIn = false;
    notify();
    co_return true;
}

QCoro::Task<> SessionController::claimLocalStore(ApiUser user, bool clearWhenUnowned)
{
    // Needs nothing of the controller but the client, which outlives it; the stores are held.
    ApiClient &api = m_api;
    const std::shared_ptr<ProtectedStorage> storage = api.tokenStore().storage();
    const std::shared_ptr<OfflineStore> store = api.pipeline().offlineStore();
    const std::shared_ptr<SecureTokenStore> tokens = api.pipeline().tokenStore();
    const QString key = kLocalStoreOwnerKey;
    const std::optional<QString> owner = co_await storage->read(key);
    const QString id = QString::number(user.id);
    // Tokens stored by an earlier version say nothing of their account; they are this user's.
    if (!co_await tokens->readTokenAccount())
        co_await tokens->saveTokenAccount(id);
    // Rows an earlier version queued carry no account: they were made under the sign-in that
    // owned the store then (an earlier version emptied the store for any other), and only that
    // account sends or sees them. With no owner known, the account signing in takes them.
    co_await store->adoptUnowned(owner.value_or(id));
    if (owner == id)
        co_return;
    // The answer cache holds another account's records (or nobody knows whose): it goes. Queued
    // changes and conflicts stay, each with the account that made it.
    if (owner || clearWhenUnowned)
        co_await store->clearCache();
    co_await storage->write(key, id);
}

QCoro::Task<> SessionController::cacheSignedInUser(ApiUser user)
{
    // A start without a connection then finds the profile the sign-in gave.
    const QString path = QStringLiteral("/api/me");
    Json data = Json::object();
    data["user"] = userJson(user);
    Json document = Json::object();
    document["data"] = std::move(data);
    document["meta"] = Json::object();
    co_await m_api.offlineStore().writeCache(path, std::move(document));
}

QCoro::Task<> SessionController::refreshDashboard()
{
    if (m_busy)
        co_return;
    const QPointer<SessionController> self(this);
    ApiClient &api = m_api;
    m_busy = true;
    m_errorMessage.reset();
    notify();
    try {
        co_await syncOfflineChangesImpl(false);
        if (!self)
            co_return;
        const DashboardData loaded = co_await api.account().dashboard();
        if (!self)
            co_return;
        m_dashboard = loaded;
        m_offline = api.lastResponseOffline();
    } catch (const ApiException &error) {
        if (!self)
            co_return;
        m_errorMessage = error.message();
    } catch (...) {
        if (self) {
            m_busy = false;
            notify();
        }
        throw;
    }
    m_busy = false;
    notify();
}

QCoro::Task<> SessionController::selectEstablishment(ApiEstablishment establishment)
{
    if (m_busy)
        co_return;
    if (m_user && m_user->establishment && m_user->establishment->id == establishment.id)
        co_return;
    const QPointer<SessionController> self(this);
    ApiClient &api = m_api;
    m_busy = true;
    m_errorMessage.reset();
    notify();
    bool switched = false;
    bool dashboardRead = false;
    try {
        // A replay that runs now finishes first: each change goes out with its own school anyway,
        // but what it reads back and counts belongs to the school it started in.
        while (m_syncing) {
            co_await qCoro(this, &SessionController::syncFinished);
            if (!self)
                co_return;
        }
        // Changes queued in this school go out before the switch, and nothing cached for it may
        // be shown offline as the other school's records.
        co_await syncOfflineChangesImpl(false);
        if (!self)
            co_return;
        co_await api.account().selectEstablishment(establishment);
        switched = true;
        co_await api.offlineStore().clearCache();
        ApiUser user = co_await api.account().me();
        if (!self)
            co_return;
        m_user = std::move(user);
        DashboardData dashboard = co_await api.account().dashboard();
        if (!self)
            co_return;
        m_dashboard = std::move(dashboard);
        dashboardRead = true;
        m_offline = api.lastResponseOffline();
    } catch (const ApiException &error) {
        if (!self)
            co_return;
        m_errorMessage = error.message();
        // The server took the switch and every request now goes out under the chosen school: what
        // the session shows must be that school too, not the previous one's name and figures.
        if (switched) {
            if (m_user)
                m_user->establishment = establishment;
            if (!dashboardRead)
                m_dashboard.reset();
        }
    } catch (...) {
        if (self) {
            m_busy = false;
            notify();
        }
        throw;
    }
    m_busy = false;
    notify();
}

QCoro::Task<QList<OfflineMutation>> SessionController::unsentChanges()
{
    const std::shared_ptr<OfflineStore> store = m_api.pipeline().offlineStore();
    const std::shared_ptr<SecureTokenStore> tokens = m_api.pipeline().tokenStore();
    const std::optional<QString> account = co_await tokens->readTokenAccount();
    const QList<OfflineMutation> outbox = co_await store->readOutbox();
    QList<OfflineMutation> own;
    for (const OfflineMutation &entry : outbox) {
        if (!entry.accountId || entry.accountId == account)
            own.append(entry);
    }
    co_return own;
}

QCoro::Task<> SessionController::logout(std::optional<QSet<QString>> counted)
{
    const QPointer<SessionController> self(this);
    ApiClient &api = m_api;
    // Whose sign-out it is, read before anything goes: what the store keeps of other accounts stays.
    // Nobody signed in (the server ended the sign-in already) deletes no queued change at all.
    const QString account = m_user ? QString::number(m_user->id) : QString();
    if (!m_user)
        counted = QSet<QString>();
    const std::shared_ptr<OfflineStore> store = api.pipeline().offlineStore();
    // The store is stateless over the protected storage: this copy serves the steps below that
    // may run after the client is gone.
    const SecureTokenStore tokens(api.tokenStore().storage());
    SessionLifecycle &lifecycle = SessionLifecycle::of(*this);
    m_busy = true;
    // No replay starts from here on, and one still running would send the queued changes under
    // tokens that are about to go and then write its results back into the emptied outbox: it
    // ends first.
    lifecycle.signingOut = true;
    notify();
    while (self && m_syncing)
        co_await qCoro(this, &SessionController::syncFinished);
    // The sign-out itself is carried through even when the controller goes meanwhile: the
    // tokens and the store must not outlive a sign-out the user asked for.
    bool failed = false;
    bool closed = false;
    try {
        try {
            co_await api.account().unregisterDevice();
        } catch (const ApiException &) {
        }
        // Only what the user was told about goes: a change queued since is kept for this account.
        co_await api.account().logout(account, counted);
    } catch (const ClientClosedError &) {
        closed = true;
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (closed) {
        // The window closed before the sign-out reached its local part: it is done now, with the
        // stores this call holds.
        try {
            co_await tokens.clearTokens();
            co_await store->forgetAccount(account, counted);
        } catch (...) {
        }
    }
    try {
        // The client empties the store whatever the server answered: it belongs to nobody now.
        const QString key = kLocalStoreOwnerKey;
        co_await tokens.storage()->remove(key);
    } catch (...) {
        failed = true;
    }
    std::exception_ptr failure;
    if (failed) {
        try {
            co_await tokens.clearTokens();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    m_user.reset();
    m_dashboard.reset();
    m_pendingOperations = 0;
    m_offline = false;
    m_syncMessage.reset();
    m_busy = false;
    lifecycle.signingOut = false;
    notify();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SessionController::syncOfflineChanges()
{
    return syncOfflineChangesImpl(true);
}

QCoro::Task<> SessionController::synchronizeNow()
{
    return syncOfflineChangesImpl(true, true);
}

QCoro::Task<> SessionController::syncOfflineChangesImpl(bool notifyListeners, bool ignoreBackoff)
{
    m_lastReplaySynced = 0;
    if (m_syncing || SessionLifecycle::of(*this).signingOut)
        co_return;
    const QPointer<SessionController> self(this);
    ApiClient &api = m_api;
    setSyncing(true);
    if (notifyListeners)
        notify();
    const std::optional<qint64> runFor = m_user ? std::optional<qint64>(m_user->id) : std::nullopt;
    try {
        const OfflineSyncResult result = co_await api.sync().syncPending(ignoreBackoff);
        if (!self)
            co_return;
        // A run that outlived its sign-in (another account signed in meanwhile) tells that one
        // nothing about its changes.
        const bool sameSignIn = runFor == (m_user ? std::optional<qint64>(m_user->id) : std::nullopt);
        if (sameSignIn) {
            m_syncMessage = syncMessageFor(result);
            m_lastReplaySynced = result.synced;
        }
        // The run's own count also holds its conflicts and leaves out what was queued meanwhile.
        co_await recountQueue();
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            throw;
        setSyncing(false);
        emit syncFinished();
        if (notifyListeners)
            notify();
        throw;
    }
    setSyncing(false);
    emit syncFinished();
    if (notifyListeners)
        notify();
}

void SessionController::setSyncing(bool syncing)
{
    m_syncing = syncing;
    m_syncDone = 0;
    m_syncTotal = 0;
    emit syncStateChanged();
}

QString SessionController::syncProgressText() const
{
    if (!m_syncing || m_syncTotal < 1)
        return QString();
    return QStringLiteral("Synchronisation : %1 / %2").arg(m_syncDone).arg(m_syncTotal);
}

QCoro::Task<> SessionController::recountQueue()
{
    const QPointer<SessionController> self(this);
    const QPointer<ApiClient> api(&m_api);
    // Counts read by an earlier call may come back after those of a later one: only the latest
    // are published.
    const int generation = ++m_recountGeneration;
    const QList<OutboxCount> outbox = co_await api->offlineStore().readOutboxCounts();
    if (!self || !api)
        co_return;
    const QList<OfflineConflict> conflicts = co_await api->sync().registrationConflicts();
    if (!self || generation != m_recountGeneration)
        co_return;
    const std::optional<QString> account = m_user ? std::optional<QString>(QString::number(m_user->id)) : std::nullopt;
    int waiting = 0;
    for (const OutboxCount &entries : outbox) {
        // Another account's changes are neither shown to this one nor sent by it.
        if (entries.accountId && entries.accountId != account)
            continue;
        if (entries.status != QLatin1String("conflict"))
            waiting += entries.count;
    }
    // Signed out, nothing is shown as waiting: what the store keeps is no one's to send now.
    const int conflictCount = m_user ? static_cast<int>(conflicts.size()) : 0;
    if (!m_user)
        waiting = 0;
    if (waiting == m_pendingOperations && conflictCount == m_conflictCount)
        co_return;
    m_pendingOperations = waiting;
    m_conflictCount = conflictCount;
    emit syncStateChanged();
}

QCoro::Task<> SessionController::registerPushDevice()
{
    ApiClient &api = m_api;
    try {
        const std::optional<QString> token = co_await m_push.requestPermissionAndToken();
        const QString platform = kDevicePlatform;
        co_await api.account().registerDevice(platform, token);
    } catch (const ApiException &) {
    }
}

QCoro::Task<> SessionController::updatePushToken(QString token)
{
    if (!m_user)
        co_return;
    try {
        const QString platform = kDevicePlatform;
        const std::optional<QString> pushToken = token;
        co_await m_api.account().registerDevice(platform, pushToken);
    } catch (const ApiException &) {
    }
}

QCoro::Task<> SessionController::refreshOnPush()
{
    co_await refreshDashboard();
}

QVariant SessionController::userValue() const
{
    return m_user ? QVariant(qmlvalues::user(*m_user, m_api.baseUrl())) : QVariant::fromValue(nullptr);
}

QVariant SessionController::dashboardValue() const
{
    return m_dashboard ? QVariant(qmlvalues::dashboard(*m_dashboard)) : QVariant::fromValue(nullptr);
}

QString SessionController::apiBaseUrl() const
{
    return m_api.baseUrl();
}
