#pragma once

#include "models/api_establishment.h"
#include "models/api_user.h"
#include "models/dashboard_data.h"
#include "quillmar_export.h"
#include "services/offline_store.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;
class PushNotificationService;
struct OfflineSyncResult;

// The observable state of the signed-in session. Every property shares `changed()`, emitted only
// at the start and end of the public operations (and once at the end of restore).
class QUILLMAR_EXPORT SessionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool hasDashboard READ hasDashboard NOTIFY changed)
    Q_PROPERTY(bool initialized READ initialized NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The sync indicators also change between notifications (a change queued by a screen, an
    // answer of the server, a replay's progress): they have their own signal, also emitted with
    // every `changed()`.
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncStateChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY syncStateChanged)
    Q_PROPERTY(int pendingOperations READ pendingOperations NOTIFY syncStateChanged)
    Q_PROPERTY(int conflictCount READ conflictCount NOTIFY syncStateChanged)
    Q_PROPERTY(QString syncProgressText READ syncProgressText NOTIFY syncStateChanged)
    Q_PROPERTY(QString syncMessage READ syncMessageText NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)
    // QML views of the records (see models/qml_values.h); null while absent.
    Q_PROPERTY(QVariant user READ userValue NOTIFY changed)
    Q_PROPERTY(QVariant dashboard READ dashboardValue NOTIFY changed)
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl CONSTANT)
    QML_ELEMENT
    QML_UNCREATABLE("The application root creates the session")

public:
    // Protected-storage key of the id of the account whose records the local store holds.
    static inline const QString kLocalStoreOwnerKey = QStringLiteral("quillmar_local_store_owner");

    // `push` defaults to the application's one service; tests give their own.
    explicit SessionController(ApiClient &api, PushNotificationService *push = nullptr, QObject *parent = nullptr);
    ~SessionController() override;

    ApiClient &api() const { return m_api; }
    PushNotificationService &push() const { return m_push; }
    const QList<QMetaObject::Connection> &subscriptions() const { return m_subscriptions; }
    const std::optional<ApiUser> &user() const { return m_user; }
    const std::optional<DashboardData> &dashboard() const { return m_dashboard; }
    bool signedIn() const { return m_user.has_value(); }
    bool hasDashboard() const { return m_dashboard.has_value(); }
    bool initialized() const { return m_initialized; }
    bool busy() const { return m_busy; }
    bool syncing() const { return m_syncing; }
    bool offline() const { return m_offline; }
    // Outbox entries still to send (a conflict is no longer sent).
    int pendingOperations() const { return m_pendingOperations; }
    // Unresolved conflicts that the registration journal asks the user to decide.
    int conflictCount() const { return m_conflictCount; }
    // "Synchronisation : 12 / 45" while a replay with due entries runs; empty otherwise.
    QString syncProgressText() const;
    const std::optional<QString> &syncMessage() const { return m_syncMessage; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString syncMessageText() const { return m_syncMessage.value_or(QString()); }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    QVariant userValue() const;
    QVariant dashboardValue() const;
    QString apiBaseUrl() const;

    // The French summary of a replay result; none when there is nothing to say.
    static std::optional<QString> syncMessageFor(const OfflineSyncResult &result);

    QCoro::Task<> restore();
    QCoro::Task<bool> login(QString email, QString password);
    QCoro::Task<bool> loginWithCode(QString code);
    QCoro::Task<> refreshDashboard();
    QCoro::Task<> selectEstablishment(ApiEstablishment establishment);
    // Ends the sign-in. Of the outbox, only the entries in `counted` go (the ones the user was
    // told would be lost), or every entry of this account when nothing was counted; entries of
    // other accounts always stay.
    QCoro::Task<> logout(std::optional<QSet<QString>> counted = std::nullopt);
    // The outbox entries of the account signed in now, whatever their state.
    QCoro::Task<QList<OfflineMutation>> unsentChanges();
    QCoro::Task<> syncOfflineChanges();
    // The user's own "Synchroniser": every waiting change goes now, also one waiting out its
    // backoff (automatic retries keep theirs).
    QCoro::Task<> synchronizeNow();
    void dispose();

signals:
    void changed();
    // A replay run of this session ended (with or without a result); sign-out waits for it.
    void syncFinished();
    void syncStateChanged();

private:
    enum class SignIn { Password, Code };

    QCoro::Task<bool> authenticate(SignIn kind, QString first, QString second);
    QCoro::Task<ApiUser> signInCall(SignIn kind, QString first, QString second);
    QCoro::Task<> claimLocalStore(ApiUser user, bool clearWhenUnowned);
    QCoro::Task<> cacheSignedInUser(ApiUser user);
    QCoro::Task<> syncOfflineChangesImpl(bool notify, bool ignoreBackoff = false);
    QCoro::Task<> registerPushDevice();
    QCoro::Task<> updatePushToken(QString token);
    QCoro::Task<> refreshOnPush();
    void notify() { emit changed(); }
    // Reads the outbox and the journal again and publishes their counts.
    QCoro::Task<> recountQueue();
    void setSyncing(bool syncing);

    ApiClient &m_api;
    PushNotificationService &m_push;
    QList<QMetaObject::Connection> m_subscriptions;
    std::optional<ApiUser> m_user;
    std::optional<DashboardData> m_dashboard;
    bool m_initialized = false;
    bool m_busy = false;
    bool m_syncing = false;
    bool m_offline = false;
    int m_pendingOperations = 0;
    std::optional<QString> m_syncMessage;
    std::optional<QString> m_errorMessage;
    bool m_disposed = false;
    int m_conflictCount = 0;
    int m_syncDone = 0;
    int m_syncTotal = 0;
    int m_recountGeneration = 0;
    int m_lastReplaySynced = 0;
    QList<QMetaObject::Connection> m_syncLinks;
};
