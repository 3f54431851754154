#pragma once

#include "models/api_user.h"
#include "models/dashboard_data.h"
#include "models/mobile_money_transaction.h"
#include "models/student_page.h"
#include "quillmar_export.h"
#include "services/api_request.h"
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

class AcademicApi;
class AccountApi;
class ApiPipeline;
class PupilsApi;
class SchoolServicesApi;
class SecureTokenStore;
class SyncApi;

// The application's one REST client, as the session owns it: the pipeline every request goes
// through, and the endpoint groups over it. The groups and the pipeline live and die with the
// client, so one rule covers every call: a call whose client is gone ends with ClientClosedError.
// A screen includes the header of the group it calls.
class QUILLMAR_EXPORT ApiClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool lastResponseOffline READ lastResponseOffline NOTIFY lastResponseOfflineChanged)

public:
    static constexpr std::chrono::seconds kRequestTimeout{20};

    // The product's client: the configured base URL, the shared token store, and the local
    // database in the user's documents folder.
    explicit ApiClient(QObject *parent = nullptr);
    explicit ApiClient(ApiClientOptions options, QObject *parent = nullptr);
    ~ApiClient() override;

    // The base URL with one "/" at its very end removed.
    static QString normalizeBaseUrl(const QString &configured);

    const QString &baseUrl() const;
    // Whether the last answer came from the local store because the server could not be reached:
    // for the connection banner. What became of one change is in that change's own outcome.
    bool lastResponseOffline() const;
    SecureTokenStore &tokenStore() const;
    OfflineStore &offlineStore() const;

    // Closes the HTTP connections; later requests fail as if the server could not be reached.
    void close();

    // A fresh Idempotency-Key, made as the pipeline makes its own: for a caller that must be able
    // to send the same change again under the same key.
    QCoro::Task<QString> newIdempotencyKey();

    ApiPipeline &pipeline() const { return *m_pipeline; }
    AccountApi &account() const { return *m_account; }
    PupilsApi &pupils() const { return *m_pupils; }
    AcademicApi &academic() const { return *m_academic; }
    SchoolServicesApi &schoolServices() const { return *m_schoolServices; }
    SyncApi &sync() const { return *m_sync; }

signals:
    void lastResponseOfflineChanged();
    // The server answered a request with a success: the connection is back.
    void serverAnswered();
    // While syncPending runs: how many of the run's due entries have been tried, out of how many;
    // first with 0 before anything is sent.
    void syncProgress(int done, int total);

private:
    // Declared first, so that it goes last: the groups refer to it.
    std::unique_ptr<ApiPipeline> m_pipeline;
    std::unique_ptr<AccountApi> m_account;
    std::unique_ptr<PupilsApi> m_pupils;
    std::unique_ptr<AcademicApi> m_academic;
    std::unique_ptr<SchoolServicesApi> m_schoolServices;
    std::unique_ptr<SyncApi> m_sync;
};
