#pragma once

#include "models/api_user.h"
#include "models/dashboard_data.h"
#include "models/mobile_money_transaction.h"
#include "models/student_page.h"
#include "quillmar_export.h"
#include "services/json.h"
#include "services/offline_store.h"
#include "services/registration_conflict.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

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
    QString baseUrl;                                             // the API root, one trailing "/" is removed
    std::shared_ptr<SecureTokenStore> tokenStore;                // the shared stateless token store
    std::shared_ptr<OfflineStore> offlineStore;                  // owned by the client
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

// What became of one change, read from that change's own answer: sent, with the server's answer,
// or kept in the outbox under its key. lastResponseOffline cannot tell a caller this: any other
// request that ends meanwhile sets it anew.
struct QUILLMAR_EXPORT MutationOutcome {
    bool queued = false;
    std::optional<QString> outboxKey; // the outbox entry's id, only when queued
    Json answer;                      // the server's answer, or the synthetic one of the outbox

    static MutationOutcome of(const Json &answer);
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

    // A fresh Idempotency-Key, made as the pipeline makes its own: for a caller that must be able
    // to send the same change again under the same key.
    QCoro::Task<QString> newIdempotencyKey();

    // ---- Account and session endpoints ----
    // Sign-in stores the tokens, then keeps the last chosen establishment when it is still one of
    // the user's, else takes the user's current one.
    QCoro::Task<ApiUser> login(QString email, QString password);
    QCoro::Task<ApiUser> loginWithCode(QString code);
    QCoro::Task<ApiUser> me();
    QCoro::Task<bool> hasSession();
    // Always wipes the tokens and the local store, then raises the request's failure if any.
    QCoro::Task<> logout();
    QCoro::Task<> selectEstablishment(ApiEstablishment establishment);
    // Only an http or https address comes out: it is opened outside the application.
    QCoro::Task<QUrl> webHandoffUrl();
    QCoro::Task<> registerDevice(QString platform, std::optional<QString> pushToken);
    QCoro::Task<> unregisterDevice();
    QCoro::Task<DashboardData> dashboard();

    // ---- Pupil and module-record endpoints ----
    struct StudentsQuery {
        std::optional<qint64> classId;
        int itemsPerPage = 25;
        int page = 1;
        QString query;
    };
    struct ModuleItemsQuery {
        QList<QPair<QString, QString>> filters; // sent in this order
        int itemsPerPage = 50;
    };
    struct NewStudent {
        QString matricule;
        QString lastName;
        QString firstName;
        qint64 classId = 0;
        std::optional<QString> gender;
        std::optional<QString> birthDate;
    };
    QCoro::Task<StudentPage> students(StudentsQuery query);
    QCoro::Task<QList<SchoolClass>> classes();
    QCoro::Task<Json> referenceData();
    QCoro::Task<QList<Json>> moduleItems(QString path, ModuleItemsQuery query);
    // True when the record was queued offline.
    QCoro::Task<bool> createModuleRecord(QString path, Json body);
    QCoro::Task<Json> cashSummary();
    // A queued pupil comes back with id 0 and a class without a name.
    QCoro::Task<StudentSummary> createStudent(NewStudent student);
    QCoro::Task<bool> sendMessage(QString content, qint64 recipientId, std::optional<QString> subject);
    QCoro::Task<> sendNotificationEvent(QStringList channels, QString message, QList<qint64> recipientIds,
                                        QString title);
    QCoro::Task<Json> markMessageRead(qint64 messageId);
    QCoro::Task<Json> markNotificationRead(qint64 notificationId);
    QCoro::Task<Json> retryNotificationDelivery(qint64 deliveryId);

    // ---- Academic endpoints ----
    struct AdmissionUpdate {
        std::optional<QString> note;
        std::optional<QString> scheduledAt; // ISO 8601 date-time, as the screen wrote it
        std::optional<QString> type;
    };
    QCoro::Task<Json> teacherPresenceOverview();
    // True only when the server itself says the check-in was queued: this path is never queued here.
    QCoro::Task<bool> teacherCheckIn(QString method, std::optional<QString> scanCode, qint64 timetableSessionId);
    QCoro::Task<bool> teacherCheckOut(qint64 checkInId);
    QCoro::Task<Json> teacherPresenceSettings();
    QCoro::Task<Json> updateTeacherPresenceSettings(bool autoClose);
    QCoro::Task<QList<Json>> orientationRecords();
    QCoro::Task<Json> saveOrientationRecord(QString academicYear, QString choices, QString decision,
                                            QString recommendation, qint64 studentId, QString studentProject);
    QCoro::Task<QList<Json>> admissions();
    QCoro::Task<> updateAdmission(qint64 admissionId, QString action, AdmissionUpdate options = {});
    QCoro::Task<QList<Json>> parentTeacherMeetings();
    QCoro::Task<QList<Json>> activityAuthorizations();
    QCoro::Task<Json> decideActivityAuthorization(bool authorized, QString comment, qint64 requestId);
    QCoro::Task<QList<Json>> extracurricularActivities();
    QCoro::Task<> createExtracurricularActivity(Json body);
    QCoro::Task<> manageAnnouncement(Json body);

    // ---- School-service endpoints ----
    QCoro::Task<Json> transportOverview();
    // The trip changes return true when they went to the outbox.
    QCoro::Task<bool> createTransportTrip(QString direction, qint64 driverId, qint64 routeId, QDateTime scheduledAt,
                                          qint64 vehicleId);
    QCoro::Task<bool> markTransportAttendance(QString action, qint64 studentId, qint64 tripId);
    QCoro::Task<bool> updateTransportTripStatus(QString status, qint64 tripId);
    QCoro::Task<Json> createTransportRoute(QString code, QString name, QList<qint64> stopIds);
    QCoro::Task<Json> createTransportDriver(QString licenseNumber, QString name, QString phone,
                                            std::optional<qint64> userId);
    QCoro::Task<Json> createTransportVehicle(int capacity, QString label, QString registrationNumber);
    QCoro::Task<Json> createTransportStop(QString address, QString name);
    QCoro::Task<Json> assignStudentTransport(qint64 dropoffStopId, qint64 pickupStopId, qint64 routeId,
                                             qint64 studentId);
    QCoro::Task<Json> canteenOverview();
    QCoro::Task<Json> canteenRecords();
    // Queued when the server cannot be reached; the outcome says which.
    QCoro::Task<MutationOutcome> manageCanteen(Json body);
    QCoro::Task<Json> canteenBilling();
    QCoro::Task<Json> manageCanteenBilling(Json body);
    QCoro::Task<Json> libraryOverview();
    QCoro::Task<> manageLibrary(Json body);
    QCoro::Task<QList<Json>> infirmaryVisits();
    QCoro::Task<QList<StudentSummary>> infirmaryStudents();
    QCoro::Task<> createInfirmaryVisit(QString careProvided, QString incident, bool parentNotified, QString reason,
                                       qint64 studentId);
    QCoro::Task<> saveHealthProtocol(Json body);
    // Never queued. A caller that resends a request whose first send ended without a known
    // outcome passes that send's key again, so the server answers with the request it already
    // has instead of debiting the payer twice; without a key the pipeline makes a fresh one.
    QCoro::Task<MobileMoneyTransaction> initiateMobileMoney(QString amount, qint64 feeId, QString phone,
                                                            qint64 studentId,
                                                            std::optional<QString> idempotencyKey = std::nullopt);
    QCoro::Task<MobileMoneyTransaction> mobileMoneyTransaction(QString reference);
    QCoro::Task<QList<MobileMoneyTransaction>> mobileMoneyTransactions();
    // Never from the cache, and only an http or https address: it is opened outside the application.
    QCoro::Task<QUrl> mobileMoneyReceiptUrl(QString reference);
    // A contract whose "pdf_url" is not an http or https address fails the whole list.
    QCoro::Task<QList<Json>> projectContracts();
    // Fails when the "signature_url" given back is not an http or https address.
    QCoro::Task<Json> requestProjectContractSignature(bool activateOnSignature, qint64 contractId);

    // ---- Outbox replay and registration conflicts ----

    // Replays the due outbox entries, oldest first. 409 and 422 answers are journalled as conflicts
    // and never sent again; a lost sign-in ends the run.
    QCoro::Task<OfflineSyncResult> syncPending();
    QCoro::Task<QList<Json>> registrations();
    // Queued when the server cannot be reached; the submission says which.
    QCoro::Task<RegistrationSubmission> createRegistration(qint64 classId, std::optional<QString> classLabel,
                                                           qint64 studentId, QString studentLabel, QString type);
    // Unresolved conflicts whose queued body names a pupil, newest first.
    QCoro::Task<QList<OfflineConflict>> registrationConflicts();
    QCoro::Task<> resolveRegistrationConflict(OfflineConflict conflict, RegistrationConflictStrategy strategy);

signals:
    void lastResponseOfflineChanged();
    // While syncPending runs: how many of the run's due entries have been tried, out of how many;
    // first with 0 before anything is sent.
    void syncProgress(int done, int total);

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
    // `text` is the answer's JSON as it came, stored as it is when it is the document's own.
    QCoro::Task<> writeAnswerCache(const QString &path, const Json &document, QByteArray text);

    static Json decode(const QByteArray &body, int status);
    static Json map(const Json &value);
    // The outbox entry for a change that could not be sent; its id is the idempotency key.
    static OfflineMutation queuedChange(const QString &method, const QString &path, const std::optional<Json> &body,
                                        const std::optional<QString> &idempotencyKey);
    [[noreturn]] static void throwErrorAnswer(const Json &document, int status);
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
