/*
 * Builds the client's pipeline and endpoint groups, and forwards accessors and signals to the
 * pipeline. Every group holds a reference to the one pipeline, which is built first. The sync
 * group reports progress through a callback that re-emits the client's own syncProgress signal.
 */
#include "services/api_client.h"

#include "services/academic_api.h"
#include "services/account_api.h"
#include "services/api_pipeline.h"
#include "services/pupils_api.h"
#include "services/school_services_api.h"
#include "services/secure_token_store.h"
#include "services/sign_in_refusals.h"
#include "services/sync_api.h"

// Delegates with the configured base URL, the shared token store, a new SqliteOfflineStore and the
// 20-second request timeout.
ApiClient::ApiClient(QObject *parent)
    : ApiClient(ApiClientOptions{QStringLiteral(QUILLMAR_API_BASE_URL), SecureTokenStore::shared(),
                                 std::make_shared<SqliteOfflineStore>(), kRequestTimeout},
                parent)
{
}

// m_pipeline is initialised before the groups because it is declared first; each group's
// constructor takes *m_pipeline, so that order is required.
ApiClient::ApiClient(ApiClientOptions options, QObject *parent)
    : QObject(parent)
    , m_pipeline(std::make_unique<ApiPipeline>(std::move(options)))
    , m_account(std::make_unique<AccountApi>(*m_pipeline))
    , m_pupils(std::make_unique<PupilsApi>(*m_pipeline))
    , m_academic(std::make_unique<AcademicApi>(*m_pipeline))
    , m_schoolServices(std::make_unique<SchoolServicesApi>(*m_pipeline))
    , m_sync(std::make_unique<SyncApi>(*m_pipeline, [this](int done, int total) { emit syncProgress(done, total); }))
{
    // The pipeline's signals are re-emitted as the client's, so listeners connect only to the
    // client.
    connect(m_pipeline.get(), &ApiPipeline::lastResponseOfflineChanged, this, &ApiClient::lastResponseOfflineChanged);
    connect(m_pipeline.get(), &ApiPipeline::serverAnswered, this, &ApiClient::serverAnswered);
    // Listeners tell their client by the client the session owns, not by its pipeline.
    connect(m_pipeline.get(), &ApiPipeline::signInRefused, this,
            [this] { emit SignInRefusals::instance().refused(this); });
}

ApiClient::~ApiClient() = default;

QString ApiClient::normalizeBaseUrl(const QString &configured)
{
    return ApiPipeline::normalizeBaseUrl(configured);
}

const QString &ApiClient::baseUrl() const
{
    return m_pipeline->baseUrl();
}

bool ApiClient::lastResponseOffline() const
{
    return m_pipeline->lastResponseOffline();
}

SecureTokenStore &ApiClient::tokenStore() const
{
    return *m_pipeline->tokenStore();
}

OfflineStore &ApiClient::offlineStore() const
{
    return *m_pipeline->offlineStore();
}

void ApiClient::close()
{
    m_pipeline->close();
}

// Only forwards to the pipeline, so keys made here and keys the pipeline makes for itself come
// from the same source.
QCoro::Task<QString> ApiClient::newIdempotencyKey()
{
    return m_pipeline->newIdempotencyKey();
}
