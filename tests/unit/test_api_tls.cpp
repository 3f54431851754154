// The client against an HTTPS server on loopback, with a certificate made for the test: one the
// system does not trust stops the request before a byte of it (and its token) leaves, and the
// client then behaves as with an unreachable server; once the certificate is trusted through a
// test authority, the same calls go through.
#include "services/account_api.h"
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/pupils_api.h"
#include "services/secure_token_store.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"
#include "support/wait_for.h"

#include <chrono>
#include <memory>
#include <optional>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtTest/QtTest>

namespace {

// The token the fixture saves. trustedThroughTestAuthority expects it in a Bearer header, while
// certificateNotTrusted expects no request at all to reach the server.
constexpr const char *kAccessToken = "access-tls-7c41";

// A certificate with its private key, as the fake server needs them to serve TLS.
struct Credentials {
    QSslCertificate certificate;
    QSslKey key;
};

// A self-signed certificate that can stand as its own authority, for the given subject
// alternative name; made with the openssl program in `folder`.
std::optional<Credentials> makeCertificate(const QString &folder, const QString &altName, QString *problem)
{
    const QString keyPath = folder + "/" + altName.section(':', 1) + ".key";
    const QString certificatePath = folder + "/" + altName.section(':', 1) + ".pem";
    QProcess openssl;
    // An EC P-256 key with no passphrase (-nodes) so QSslKey can read it, valid for two days, with
    // CA:TRUE so the same certificate can be installed as the trusted authority.
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   keyPath, "-out", certificatePath, "-days", "2", "-subj", "/CN=Quillmar test server", "-addext",
                   "subjectAltName=" + altName, "-addext", "basicConstraints=critical,CA:TRUE"});
    // Fails when openssl cannot start, runs past 30 seconds, crashes or exits non-zero; problem
    // then holds Qt's error text and openssl's stderr.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *problem = "openssl could not make the certificate: " + openssl.errorString() + " " +
                   QString::fromLocal8Bit(openssl.readAllStandardError());
        return std::nullopt;
    }
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *problem = "the certificate files are missing";
        return std::nullopt;
    }
    // The key is read as EC in PEM form, matching the -newkey ec request.
    Credentials credentials{QSslCertificate(&certificateFile, QSsl::Pem), QSslKey(&keyFile, QSsl::Ec, QSsl::Pem)};
    // A null certificate or key means the files exist but did not parse.
    if (credentials.certificate.isNull() || credentials.key.isNull()) {
        *problem = "the certificate files cannot be read";
        return std::nullopt;
    }
    return credentials;
}

// A signed-in client over an HTTPS fake server; `handshakes` counts the TLS handshakes that
// clients began with it.
struct TlsFixture {
    explicit TlsFixture(const Credentials &credentials)
    {
        server.sslSetup(credentials.certificate, credentials.key);
        if (!server.start())
            qFatal("the fake server could not listen on 127.0.0.1");
        // Only listeners that are QSslServer instances get the handshake counter.
        for (QTcpServer *listener : server.servers()) {
            if (auto *tls = qobject_cast<QSslServer *>(listener))
                QObject::connect(tls, &QSslServer::startedEncryptionHandshake, tls, [this] { ++handshakes; });
        }
        // The offline store keeps its data inside the fixture's temporary folder.
        store = std::make_shared<SqliteOfflineStore>(folder.path());
        const QString base = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
        client = std::make_unique<ApiClient>(ApiClientOptions{base, tokens, store, std::chrono::seconds(10)});
        // Tokens are saved before any call, so a request that got through would carry the access
        // token.
        test::waitFor(tokens->saveTokens(kAccessToken, "refresh-tls"));
    }

    // Declared first so it is destroyed last, after the store that keeps its data in it.
    QTemporaryDir folder;
    FakeServer server;
    int handshakes = 0;
    // storage is declared before tokens because the initializer of tokens uses it.
    std::shared_ptr<MemoryProtectedStorage> storage = std::make_shared<MemoryProtectedStorage>();
    std::shared_ptr<SecureTokenStore> tokens = std::make_shared<SecureTokenStore>(storage);
    std::shared_ptr<SqliteOfflineStore> store;
    std::unique_ptr<ApiClient> client;
};

// The cached dashboard says 30 students and the server's says 6, so the metric shows which source
// answered.
const Json kCachedDashboard{{"data", {{"metrics", {{"students", 30}}}}}, {"meta", {{"api_version", "1.0"}}}};
const Json kServerDashboard{{"data", {{"metrics", {{"students", 6}}}}}, {"meta", {{"api_version", "1.0"}}}};

} // namespace

class ApiTlsTest : public QObject {
    Q_OBJECT

private:
    // Holds the certificate files for every test in the run.
    QTemporaryDir m_folder;
    // The default TLS configuration as found at start; cleanup restores it after each test, so an
    // authority trusted by one test does not carry over to the next.
    QSslConfiguration m_systemDefault;

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_systemDefault = QSslConfiguration::defaultConfiguration();
    }
    void cleanup() { QSslConfiguration::setDefaultConfiguration(m_systemDefault); }

    void certificateNotTrusted_data();
    void certificateNotTrusted();
    void trustedThroughTestAuthority();
};

void ApiTlsTest::certificateNotTrusted_data()
{
    QTest::addColumn<QString>("altName");
    QTest::addColumn<bool>("trusted");
    // No authority vouches for this certificate.
    QTest::newRow("self-signed, not trusted") << "IP:127.0.0.1" << false;
    QTest::newRow("trusted, made out to another host") << "DNS:ecole.example" << true;
}

void ApiTlsTest::certificateNotTrusted()
{
    QFETCH(QString, altName);
    QFETCH(bool, trusted);
    QString problem;
    const auto credentials = makeCertificate(m_folder.path(), altName, &problem);
    QVERIFY2(credentials, qPrintable(problem));
    // Installs the certificate as the process-wide trusted authority before the client is built.
    if (trusted) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({credentials->certificate});
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    TlsFixture f(*credentials);
    f.server.answer("/api/dashboard", FakeReply::json(200, kServerDashboard));
    // Configured but never reached, so the failure comes from the handshake and not from a missing
    // route.
    f.server.answer("/api/notifications/5/read", FakeReply::ok(Json{{"id", 5}, {"read", true}}));
    test::waitFor(f.store->writeCache("/api/dashboard", kCachedDashboard));

    // A read falls back to the cache, as without a connection.
    const DashboardData dashboard = test::waitFor(f.client->account().dashboard());
    QCOMPARE(dashboard.metric(QStringLiteral("students")), std::optional<double>(30));
    QVERIFY(f.client->lastResponseOffline());

    // A change is queued for later, not lost and not reported as sent.
    const Json queued = test::waitFor(f.client->pupils().markNotificationRead(5)).answer;
    // The call returns a marker with queued set to true instead of an error.
    QCOMPARE(queued["data"]["queued"], Json(true));
    const QList<OfflineMutation> outbox = test::waitFor(f.store->readOutbox());
    QCOMPARE(outbox.size(), 1);
    QCOMPARE(outbox.first().path, QStringLiteral("/api/notifications/5/read"));

    // The client did reach the server, and stopped at the handshake: no request, so no token.
    QVERIFY(f.handshakes >= 2);
    QVERIFY(f.server.requests().isEmpty());
}

void ApiTlsTest::trustedThroughTestAuthority()
{
    QString problem;
    const auto credentials = makeCertificate(m_folder.path(), "IP:127.0.0.1", &problem);
    QVERIFY2(credentials, qPrintable(problem));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({credentials->certificate});
    QSslConfiguration::setDefaultConfiguration(configuration);

    TlsFixture f(*credentials);
    f.server.answer("/api/dashboard", FakeReply::json(200, kServerDashboard));
    const Json read{{"data", {{"id", 5}, {"read", true}}}, {"meta", {{"api_version", "1.0"}}}};
    f.server.answer("/api/notifications/5/read", FakeReply::json(200, read));
    test::waitFor(f.store->writeCache("/api/dashboard", kCachedDashboard));

    const DashboardData dashboard = test::waitFor(f.client->account().dashboard());
    QCOMPARE(dashboard.metric(QStringLiteral("students")), std::optional<double>(6));
    QVERIFY(!f.client->lastResponseOffline());
    // With the certificate trusted, the change is answered by the server and nothing is queued.
    QCOMPARE(test::waitFor(f.client->pupils().markNotificationRead(5)).answer, read);
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());

    const QList<RecordedRequest> requests = f.server.requests();
    QCOMPARE(requests.size(), 2);
    for (const RecordedRequest &request : requests)
        QCOMPARE(request.header("Authorization"), std::optional<QByteArray>(QByteArray("Bearer ") + kAccessToken));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(ApiTlsTest)
#include "test_api_tls.moc"
