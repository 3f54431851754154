/*
 * Tests the token store by driving its coroutine methods through test::waitFor over a
 * RecordingStorage, which logs the start and end of every storage call and can be made to fail.
 * Each test can therefore check both the values kept and the exact order of the underlying reads,
 * writes and removes. init builds a new storage and store before every test function, so logs and
 * values never carry over between tests. The data-driven pairs fix the decimal text form of the
 * establishment id in both directions. The last test swaps in encrypted file storage to check that
 * values outlive one store instance and that the installation id outlives clearTokens.
 */
#include "services/encrypted_file_storage.h"
#include "services/protected_storage.h"
#include "services/secure_token_store.h"
#include "support/in_memory_key_vault.h"

#include "support/wait_for.h"
#include <chrono>
#include <limits>
#include <memory>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>

using namespace std::chrono_literals;

namespace {

// Records when each operation begins and ends; each one waits a little, so an operation started
// before the previous one finished shows in the log. Can fail every operation.
class RecordingStorage final : public ProtectedStorage {
public:
    // Entries are appended in call order as "<op> <key> begins" and "<op> <key> ends". Tests
    // compare the log against sequence() and clear it to drop what setup calls wrote.
    QStringList log;
    // Backing map keyed by storage key. Tests read it to see the raw stored text and insert into
    // it to plant text the store never wrote itself.
    QHash<QString, QString> values;
    // When set, every operation still logs both its begin and end entries, then throws. A failed
    // call is therefore visible in the log, and the value map is left untouched.
    bool failing = false;

    // Yields nullopt for a key that was never written or has been removed; the store's read
    // methods surface that as "none".
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const QString name = QStringLiteral("read ") + key;
        co_await step(name);
        const auto found = values.constFind(key);
        co_return found == values.cend() ? std::nullopt : std::optional<QString>(*found);
    }

    // The map is updated only after step returns, so when failing is set the throw leaves the old
    // value in place.
    QCoro::Task<> write(QString key, QString value) override
    {
        const QString name = QStringLiteral("write ") + key;
        co_await step(name);
        values.insert(key, value);
    }

    // Like write, the key is removed only if step did not throw.
    QCoro::Task<> remove(QString key) override
    {
        const QString name = QStringLiteral("remove ") + key;
        co_await step(name);
        values.remove(key);
    }

private:
    // Logs "begins", suspends for 2 ms on the event loop, then logs "ends". If a second operation
    // started during the wait, its "begins" would fall between this pair, so a log equal to
    // sequence() proves the calls ran strictly one after another.
    QCoro::Task<> step(QString name)
    {
        log << name + QStringLiteral(" begins");
        co_await QCoro::sleepFor(2ms);
        log << name + QStringLiteral(" ends");
        // The thrown message is "storage down for " plus the operation name, for example "storage
        // down for write <key>". The failure test compares that text exactly.
        if (failing)
            throw ProtectedStorageError("storage down for " + name.toStdString());
    }
};

// Runs the task to completion and returns the what() text of the ProtectedStorageError it threw,
// decoded as UTF-8. Returns nullopt if the task finished without that error.
template <typename T> std::optional<QString> storageFailure(QCoro::Task<T> task)
{
    const auto error = test::failureOf<ProtectedStorageError>(std::move(task));
    return error ? std::optional<QString>(QString::fromUtf8(error->what())) : std::nullopt;
}

// Expands each step name into its begin and end pair. For example, {"read k", "write k"} becomes
// the four entries "read k begins", "read k ends", "write k begins", "write k ends": the log that
// strictly sequential calls leave.
QStringList sequence(const QStringList &steps)
{
    QStringList expected;
    for (const QString &step : steps)
        expected << step + QStringLiteral(" begins") << step + QStringLiteral(" ends");
    return expected;
}

} // namespace

class TestSecureTokenStore : public QObject {
    Q_OBJECT

private:
    // Shared with the store, so the test keeps a handle on the log, the values and the failing
    // flag while the store uses the same object.
    std::shared_ptr<RecordingStorage> m_storage;
    std::unique_ptr<SecureTokenStore> m_store;

private slots:
    // Qt Test calls this before every test function and every data row, so each one starts with an
    // empty log and an empty map.
    void init()
    {
        m_storage = std::make_shared<RecordingStorage>();
        m_store = std::make_unique<SecureTokenStore>(m_storage);
    }

    void saveTokensWritesAccessThenRefresh()
    {
        // Both tokens go out as two separate writes, access first; the log check fails if they
        // overlap or come in the other order.
        test::waitFor(m_store->saveTokens(QStringLiteral("access"), QStringLiteral("refresh")));
        QCOMPARE(m_storage->log, sequence({QStringLiteral("write quillmar_access_token"),
                                           QStringLiteral("write quillmar_refresh_token")}));
        QCOMPARE(test::waitFor(m_store->readAccessToken()), QStringLiteral("access"));
        QCOMPARE(test::waitFor(m_store->readRefreshToken()), QStringLiteral("refresh"));
    }

    void clearTokensKeepsTheInstallationId()
    {
        test::waitFor(m_store->saveTokens(QStringLiteral("access"), QStringLiteral("refresh")));
        test::waitFor(m_store->saveActiveEstablishmentId(12));
        test::waitFor(m_store->saveInstallationId(QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef")));
        // Dropping the setup writes leaves only clearTokens' own calls in the log.
        m_storage->log.clear();

        test::waitFor(m_store->clearTokens());
        // Four removes, one after another; the installation id's key is not among them.
        QCOMPARE(m_storage->log, sequence({QStringLiteral("remove quillmar_access_token"),
                                           QStringLiteral("remove quillmar_refresh_token"),
                                           QStringLiteral("remove quillmar_active_establishment_id"),
                                           QStringLiteral("remove quillmar_token_account")}));
        QCOMPARE(test::waitFor(m_store->readAccessToken()), std::nullopt);
        QCOMPARE(test::waitFor(m_store->readRefreshToken()), std::nullopt);
        QCOMPARE(test::waitFor(m_store->readActiveEstablishmentId()), std::nullopt);
        QCOMPARE(test::waitFor(m_store->readInstallationId()),
                 QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef"));
    }

    void savedEstablishmentIdIsDecimalText_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("stored");
        QTest::newRow("12") << qint64(12) << QStringLiteral("12");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
        // The value needs more than 32 bits, so any narrowing on the way to or from text would
        // change the stored string or the value read back.
        QTest::newRow("beyond 32 bits") << qint64(9007199254740993) << QStringLiteral("9007199254740993");
    }

    void savedEstablishmentIdIsDecimalText()
    {
        QFETCH(qint64, id);
        QFETCH(QString, stored);
        test::waitFor(m_store->saveActiveEstablishmentId(id));
        // Reads the raw text in the backing map rather than going through the store, so the stored
        // format itself is pinned.
        QCOMPARE(m_storage->values.value(QStringLiteral("quillmar_active_establishment_id")), stored);
        QCOMPARE(test::waitFor(m_store->readActiveEstablishmentId()), std::optional<qint64>(id));
    }

    // Fixes what reading accepts: an optional leading minus and ASCII digits only, within the
    // qint64 range. The "largest" and "overflow" rows bound that range at its maximum and one past
    // it; every other malformed form reads as none.
    void storedEstablishmentIdParsing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("decimal") << QStringLiteral("12") << std::optional<qint64>(12);
        QTest::newRow("leading zeros") << QStringLiteral("007") << std::optional<qint64>(7);
        QTest::newRow("negative") << QStringLiteral("-4") << std::optional<qint64>(-4);
        QTest::newRow("largest") << QStringLiteral("9223372036854775807")
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        // An empty stored string reads as none, not as zero.
        QTest::newRow("empty") << QString() << std::optional<qint64>();
        QTest::newRow("letters") << QStringLiteral("abc") << std::optional<qint64>();
        QTest::newRow("trailing letter") << QStringLiteral("12a") << std::optional<qint64>();
        QTest::newRow("blank around") << QStringLiteral(" 12 ") << std::optional<qint64>();
        QTest::newRow("fraction") << QStringLiteral("1.5") << std::optional<qint64>();
        QTest::newRow("hexadecimal") << QStringLiteral("0x0C") << std::optional<qint64>();
        QTest::newRow("plus sign") << QStringLiteral("+12") << std::optional<qint64>();
        QTest::newRow("lone minus") << QStringLiteral("-") << std::optional<qint64>();
        QTest::newRow("overflow") << QStringLiteral("9223372036854775808") << std::optional<qint64>();
        QTest::newRow("arabic-indic digits") << QStringLiteral("١٢") << std::optional<qint64>();
    }

    void storedEstablishmentIdParsing()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<qint64>, expected);
        // Plants the text directly, bypassing saveActiveEstablishmentId, so malformed values the
        // store would never write can be tested.
        m_storage->values.insert(QStringLiteral("quillmar_active_establishment_id"), stored);
        QCOMPARE(test::waitFor(m_store->readActiveEstablishmentId()), expected);
    }

    void neverWrittenKeysAreNone()
    {
        QCOMPARE(test::waitFor(m_store->readAccessToken()), std::nullopt);
        QCOMPARE(test::waitFor(m_store->readRefreshToken()), std::nullopt);
        QCOMPARE(test::waitFor(m_store->readActiveEstablishmentId()), std::nullopt);
        QCOMPARE(test::waitFor(m_store->readInstallationId()), std::nullopt);
        // Each read is exactly one storage read of its own key, with no write or remove made to
        // mark the key as absent.
        QCOMPARE(m_storage->log,
                 sequence({QStringLiteral("read quillmar_access_token"), QStringLiteral("read quillmar_refresh_token"),
                           QStringLiteral("read quillmar_active_establishment_id"),
                           QStringLiteral("read quillmar_installation_id")}));
    }

    void storageFailuresReachTheCaller()
    {
        m_storage->failing = true;
        const QString expected = QStringLiteral("storage down for write quillmar_access_token");
        // The error text of the first failed write reaches the caller unchanged.
        QCOMPARE(storageFailure(m_store->saveTokens(QStringLiteral("a"), QStringLiteral("r"))), expected);
        // The refresh token is not written once the access token failed.
        QCOMPARE(m_storage->log, sequence({QStringLiteral("write quillmar_access_token")}));
        // Reads, clears and installation-id writes all pass the storage error on rather than
        // swallowing it.
        QVERIFY(storageFailure(m_store->readAccessToken()).has_value());
        QVERIFY(storageFailure(m_store->readActiveEstablishmentId()).has_value());
        QVERIFY(storageFailure(m_store->clearTokens()).has_value());
        QVERIFY(storageFailure(m_store->saveInstallationId(QStringLiteral("id"))).has_value());
    }

    void survivesARestartInEncryptedStorage()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A single vault is shared by all three storages over the same directory, as a restarted
        // process would find them.
        auto vault = std::make_shared<InMemoryKeyVault>();
        {
            // The store and its storage are destroyed at the end of this block, before a new store
            // opens the same directory.
            SecureTokenStore store(std::make_shared<EncryptedFileStorage>(dir.path(), vault));
            test::waitFor(store.saveTokens(QStringLiteral("access"), QStringLiteral("refresh")));
            test::waitFor(store.saveActiveEstablishmentId(12));
            test::waitFor(store.saveInstallationId(QStringLiteral("installation")));
        }
        SecureTokenStore restarted(std::make_shared<EncryptedFileStorage>(dir.path(), vault));
        QCOMPARE(test::waitFor(restarted.readAccessToken()), QStringLiteral("access"));
        QCOMPARE(test::waitFor(restarted.readActiveEstablishmentId()), std::optional<qint64>(12));
        test::waitFor(restarted.clearTokens());

        // A third instance shows that clearTokens' removals reached the files, not only the second
        // store.
        SecureTokenStore signedOut(std::make_shared<EncryptedFileStorage>(dir.path(), vault));
        QCOMPARE(test::waitFor(signedOut.readAccessToken()), std::nullopt);
        QCOMPARE(test::waitFor(signedOut.readRefreshToken()), std::nullopt);
        QCOMPARE(test::waitFor(signedOut.readActiveEstablishmentId()), std::nullopt);
        QCOMPARE(test::waitFor(signedOut.readInstallationId()), QStringLiteral("installation"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSecureTokenStore)
#include "test_secure_token_store.moc"
