/*
 * Tests an encrypted key-value file store that gets its key from a key vault. Values written
 * through one instance must read back from memory, from a reopened instance and from a second
 * instance on the same folder, while the file on disk holds no plain value, key name or key. Each
 * test starts from a folder that does not exist yet, under one temporary directory, with a fresh
 * in-memory vault. The helpers drive coroutine tasks to their end and turn a ProtectedStorageError
 * into its message so a failure can be asserted on. The tamper, wrong-key, unusable-vault and
 * size-limit cases check that a bad file is reported and left byte for byte as it was, and that
 * reset is the way past it.
 */
#include "services/encrypted_file_storage.h"
#include "support/in_memory_key_vault.h"

#ifdef Q_OS_LINUX
#include "services/platform/linux/secret_service_key_vault.h"

#include <csignal>
#include <sys/resource.h>
#endif

#include "support/wait_for.h"
#include <memory>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>
#include <thread>

namespace {

// Runs the task to its end through test::failureOf and returns the what() text of a
// ProtectedStorageError it threw, or nullopt when it finished without one.
template <typename T> std::optional<QString> storageFailure(QCoro::Task<T> task)
{
    const auto error = test::failureOf<ProtectedStorageError>(std::move(task));
    return error ? std::optional<QString>(QString::fromUtf8(error->what())) : std::nullopt;
}

// Wraps a read so its result can be captured while storageFailure still sees any exception; value
// is assigned only when the read succeeds.
QCoro::Task<> readInto(EncryptedFileStorage &storage, QString key, std::optional<QString> &value)
{
    value = co_await storage.read(std::move(key));
}

// Reads, and fails the test instead of hanging when the read throws.
std::optional<QString> readValue(EncryptedFileStorage &storage, const QString &key)
{
    std::optional<QString> value;
    const auto failure = storageFailure(readInto(storage, key, value));
    // qFail records the failure and returns, so the caller still gets the empty value and its next
    // comparison runs against nullopt.
    if (failure)
        QTest::qFail(qPrintable(*failure), __FILE__, __LINE__);
    return value;
}

void writeValue(EncryptedFileStorage &storage, const QString &key, const QString &value)
{
    // Counterpart of readValue for writes: a storage error fails the test with its own message
    // instead of escaping the test function.
    if (const auto failure = storageFailure(storage.write(key, value)))
        QTest::qFail(qPrintable(*failure), __FILE__, __LINE__);
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one compare
// equal; unusableVault relies on this when nothing was stored, because its before and after are
// then both empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// QVERIFY and QCOMPARE return only from this helper, so a test that calls it keeps running after a
// failed overwrite.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Lists hidden files as well as plain ones, so any side file left beside the store's file shows up
// as an extra entry.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

using Mutation = QByteArray (*)(QByteArray);

} // namespace

// Lets a QTest data column carry the function-pointer type; the captureless lambdas in
// tamperedFileIsAnError_data convert to it implicitly.
Q_DECLARE_METATYPE(Mutation)

class TestEncryptedFileStorage : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so it is shared by every test; init points m_folder below
    // it and deletes that folder before each test.
    QTemporaryDir m_dir;
    QString m_folder;
    // Default vault for openStorage; init replaces it, so its key and its load and store counters
    // belong to one test only.
    std::shared_ptr<InMemoryKeyVault> m_vault;

    // An empty vault argument falls back to m_vault. Each call builds a new instance on the same
    // folder, which is how the tests model a reopen or a second user of the file.
    std::unique_ptr<EncryptedFileStorage> openStorage(std::shared_ptr<KeyVault> vault = {})
    {
        return std::make_unique<EncryptedFileStorage>(m_folder, vault ? vault : m_vault);
    }

    // A file written by one instance, with two entries.
    void seedFile()
    {
        // The instance is destroyed on return, so whatever the caller reads afterwards has to come
        // from the file.
        auto storage = openStorage();
        writeValue(*storage, QStringLiteral("quillmar_access_token"), QStringLiteral("access-1"));
        writeValue(*storage, QStringLiteral("quillmar_refresh_token"), QStringLiteral("refresh-1"));
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // A folder that does not exist yet: the storage creates it on its first write.
        m_folder = m_dir.path() + QStringLiteral("/Company/Product");
        // Needed because m_dir survives between tests and an earlier test may have created the
        // folder.
        QDir(m_folder).removeRecursively();
        m_vault = std::make_shared<InMemoryKeyVault>();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.payload.signature");
        // A null QString written must come back as a present value, not as nullopt.
        QTest::newRow("empty text stays a text") << QString();
        QTest::newRow("accents and emoji") << QStringLiteral("clé été 😀 FCFA");
        QTest::newRow("JSON-like and control characters") << QStringLiteral("{\"a\":\"b\\\"}\n\t\u0001");
        // 100000 characters checks a value far larger than any of the others.
        QTest::newRow("large") << QString(100000, QLatin1Char('x'));
    }

    void roundTrip()
    {
        QFETCH(QString, value);
        {
            // The inner scope destroys this instance before the reopen, so the second read cannot
            // be served from its memory.
            auto storage = openStorage();
            writeValue(*storage, QStringLiteral("k"), value);
            const auto sameInstance = readValue(*storage, QStringLiteral("k"));
            QVERIFY(sameInstance.has_value());
            QCOMPARE(*sameInstance, value);
        }
        auto reopened = openStorage();
        const auto fromDisk = readValue(*reopened, QStringLiteral("k"));
        QVERIFY(fromDisk.has_value());
        QCOMPARE(*fromDisk, value);
    }

    void neverWrittenKeyIsNone()
    {
        auto storage = openStorage();
        QCOMPARE(readValue(*storage, QStringLiteral("missing")), std::nullopt);
        // Nothing stored yet needs no key and creates nothing.
        QVERIFY(!QFileInfo::exists(m_folder));
        // A load count of zero shows the vault was never asked while no file existed.
        QCOMPARE(m_vault->loadCount(), 0);

        writeValue(*storage, QStringLiteral("present"), QStringLiteral("v"));
        // After a write, a key that is absent still reads nullopt, both from memory and from the
        // file as a reopened instance sees it.
        QCOMPARE(readValue(*storage, QStringLiteral("missing")), std::nullopt);
        QCOMPARE(readValue(*openStorage(), QStringLiteral("missing")), std::nullopt);
    }

    void removeDeletesOnlyItsKey()
    {
        seedFile();
        auto storage = openStorage();
        test::waitFor(storage->remove(QStringLiteral("quillmar_access_token")));
        // Removing a key that was never written completes without an error.
        test::waitFor(storage->remove(QStringLiteral("never_written")));
        QCOMPARE(readValue(*storage, QStringLiteral("quillmar_access_token")), std::nullopt);
        QCOMPARE(readValue(*openStorage(), QStringLiteral("quillmar_access_token")), std::nullopt);
        QCOMPARE(readValue(*openStorage(), QStringLiteral("quillmar_refresh_token")), QStringLiteral("refresh-1"));

        // Removing from a folder that holds nothing is no error and creates nothing.
        QDir(m_folder).removeRecursively();
        test::waitFor(openStorage()->remove(QStringLiteral("quillmar_access_token")));
        QVERIFY(!QFileInfo::exists(m_folder));
    }

    void fileHoldsNothingInTheClear()
    {
        const QString token = QStringLiteral("access-SECRET-7f3a9c");
        auto storage = openStorage();
        writeValue(*storage, QStringLiteral("quillmar_access_token"), token);
        writeValue(*storage, QStringLiteral("quillmar_installation_id"), QStringLiteral("installation-0042"));

        // Exactly one entry after two writes: the store leaves no side file behind.
        QCOMPARE(folderEntries(m_folder), QStringList{EncryptedFileStorage::kFileName});
        const QByteArray bytes = fileBytes(storage->filePath());
        QVERIFY(!bytes.isEmpty());
        // Each secret is searched for as UTF-8, as Base64 of its UTF-8 form and as raw UTF-16
        // bytes. The list holds the values, an entry name and the substring "installation".
        for (const QString &secret : {token, QStringLiteral("installation-0042"),
                                      QStringLiteral("quillmar_access_token"), QStringLiteral("installation")}) {
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY2(!bytes.contains(secret.toUtf8().toBase64()), qPrintable(secret));
            // Each QChar is two bytes, hence size() * 2 bytes taken from the utf16() buffer.
            const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
            QVERIFY2(!bytes.contains(utf16), qPrintable(secret));
        }
        // The store created a 32-byte key in the vault on its first write, and those raw bytes
        // must not appear in the file.
        const auto key = m_vault->key();
        QVERIFY(key.has_value());
        QCOMPARE(key->size(), std::size_t{32});
        QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(key->data()), 32)));

        const auto permissions = QFile::permissions(storage->filePath());
        // The file must be owner-only: the group-read, other-read and other-write bits are all
        // clear.
        QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
    }

    void everyWriteUsesAFreshNonce()
    {
        auto storage = openStorage();
        writeValue(*storage, QStringLiteral("k"), QStringLiteral("same"));
        const QByteArray first = fileBytes(storage->filePath());
        // Removing between the two writes makes the stored content the same both times, so equal
        // sizes with different bytes mean each write encrypts differently.
        test::waitFor(storage->remove(QStringLiteral("k")));
        writeValue(*storage, QStringLiteral("k"), QStringLiteral("same"));
        const QByteArray second = fileBytes(storage->filePath());
        QCOMPARE(first.size(), second.size());
        QVERIFY(first != second);
    }

    // Each row maps the seeded file's bytes to a damaged copy: a one-bit flip at a fixed offset,
    // one overwritten byte, one byte removed or appended, an empty file, or plain JSON in place of
    // the encrypted content.
    void tamperedFileIsAnError_data()
    {
        QTest::addColumn<Mutation>("mutate");
        QTest::newRow("ciphertext byte") << Mutation([](QByteArray b) {
            b[20] = char(b[20] ^ 0x01);
            return b;
        });
        QTest::newRow("tag byte") << Mutation([](QByteArray b) {
            b[b.size() - 1] = char(b[b.size() - 1] ^ 0x80);
            return b;
        });
        QTest::newRow("nonce byte") << Mutation([](QByteArray b) {
            b[8] = char(b[8] ^ 0x10);
            return b;
        });
        QTest::newRow("format version") << Mutation([](QByteArray b) {
            b[4] = 2;
            return b;
        });
        QTest::newRow("magic") << Mutation([](QByteArray b) {
            b[0] = 'X';
            return b;
        });
        QTest::newRow("truncated") << Mutation([](QByteArray b) {
            b.chop(1);
            return b;
        });
        QTest::newRow("byte appended") << Mutation([](QByteArray b) { return b + 'x'; });
        QTest::newRow("empty file") << Mutation([](QByteArray) { return QByteArray(); });
        QTest::newRow("plain JSON") << Mutation(
            [](QByteArray) { return QByteArray(R"({"quillmar_access_token":"x"})"); });
    }

    void tamperedFileIsAnError()
    {
        QFETCH(Mutation, mutate);
        seedFile();
        const QString path = m_folder + QLatin1Char('/') + EncryptedFileStorage::kFileName;
        const QByteArray tampered = mutate(fileBytes(path));
        // The damaged copy replaces the file before any instance opens it, so the new instance's
        // first read meets the damage.
        overwrite(path, tampered);

        auto storage = openStorage();
        const auto readFailure = storageFailure(storage->read(QStringLiteral("quillmar_access_token")));
        QVERIFY(readFailure.has_value());
        // The error message must name the file's path.
        QVERIFY2(readFailure->contains(path), qPrintable(*readFailure));
        // Never taken for an empty store, never replaced by one.
        QVERIFY(storageFailure(storage->read(QStringLiteral("never_written"))).has_value());
        // Writes and removes must fail as well, rather than starting a new file over the damaged
        // one.
        QVERIFY(
            storageFailure(storage->write(QStringLiteral("quillmar_access_token"), QStringLiteral("new"))).has_value());
        QVERIFY(storageFailure(storage->remove(QStringLiteral("quillmar_refresh_token"))).has_value());
        // After all four failures the file still holds exactly the damaged bytes.
        QCOMPARE(fileBytes(path), tampered);
    }

    void fileUnderAnotherKeyIsAnError()
    {
        seedFile();
        // Gives the vault a different 32-byte key after the file was written; the read must fail
        // with a message that mentions authentication, not return a value or nullopt.
        m_vault->setKey(KeyBytes(32, 0x5a));
        const auto failure = storageFailure(openStorage()->read(QStringLiteral("quillmar_access_token")));
        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(QStringLiteral("authentication")), qPrintable(*failure));
    }

    void resetIsTheWayOutOfABrokenFile()
    {
        seedFile();
        const QString path = m_folder + QLatin1Char('/') + EncryptedFileStorage::kFileName;
        // The seeded file is replaced by 64 bytes that are not a valid store file.
        overwrite(path, QByteArray(64, '\0'));
        auto storage = openStorage();
        QVERIFY(storageFailure(storage->read(QStringLiteral("quillmar_access_token"))).has_value());

        // reset deletes the file; after it, reads give nullopt and a write starts a new file that
        // a reopened instance can read.
        test::waitFor(storage->reset());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(readValue(*storage, QStringLiteral("quillmar_access_token")), std::nullopt);
        writeValue(*storage, QStringLiteral("quillmar_access_token"), QStringLiteral("fresh"));
        QCOMPARE(readValue(*openStorage(), QStringLiteral("quillmar_access_token")), QStringLiteral("fresh"));
    }

    void unusableVault_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("unreachable");
        // A new vault with no key set stands for a lost key. With a file present, the store must
        // not make a new key, since a new key could not open that file; storeCount stays 0 in
        // every row.
        QTest::newRow("key missing, file present") << true << false;
        QTest::newRow("unreachable, file present") << true << true;
        QTest::newRow("unreachable, nothing stored yet") << false << true;
    }

    void unusableVault()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, unreachable);
        if (fileExists)
            seedFile();
        const QString path = m_folder + QLatin1Char('/') + EncryptedFileStorage::kFileName;
        const QByteArray before = fileBytes(path);

        auto vault = std::make_shared<InMemoryKeyVault>();
        vault->setUnreachable(unreachable);
        auto storage = openStorage(vault);

        const auto readFailure = storageFailure(storage->read(QStringLiteral("quillmar_access_token")));
        // The read fails only when a file exists; with nothing stored, even an unreachable vault
        // gives nullopt, as an absent file needs no key.
        QCOMPARE(readFailure.has_value(), fileExists);
        const auto writeFailure =
            storageFailure(storage->write(QStringLiteral("quillmar_access_token"), QStringLiteral("new")));
        QVERIFY(writeFailure.has_value());
        // The write's message tells the two cases apart, "unavailable" for an unreachable vault
        // and "missing" for a lost key.
        QVERIFY2(writeFailure->contains(unreachable ? QStringLiteral("unavailable") : QStringLiteral("missing")),
                 qPrintable(*writeFailure));

        QCOMPARE(QFileInfo::exists(path), fileExists);
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(vault->storeCount(), 0);
        // After the failed attempts, the original vault still reads the seeded value through a
        // fresh instance.
        if (fileExists)
            QCOMPARE(readValue(*openStorage(), QStringLiteral("quillmar_access_token")), QStringLiteral("access-1"));
    }

    void failedRewriteKeepsThePreviousFile()
    {
#ifdef Q_OS_LINUX
        seedFile();
        auto storage = openStorage();
        QCOMPARE(readValue(*storage, QStringLiteral("quillmar_access_token")), QStringLiteral("access-1"));
        const QByteArray before = fileBytes(storage->filePath());

        // A file-size limit makes the write of the new content fail half-way, like a full disk;
        // it binds root too, unlike a read-only folder.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, writing past the limit makes the write call fail with an error
        // instead of ending the test process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // 4096 bytes is well below the encrypted size of the 200000-character value, so the
        // rewrite fails part-way through.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto failure =
            storageFailure(storage->write(QStringLiteral("quillmar_access_token"), QString(200000, QLatin1Char('z'))));
        // The limit and the signal handler are restored before any assertion, because a failing
        // QVERIFY returns early and would leave them in place for the later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(failure.has_value());
        // The message must say the previous content is kept, the bytes must be unchanged, and no
        // partial file may be left in the folder.
        QVERIFY2(failure->contains(QStringLiteral("previous content is kept")), qPrintable(*failure));
        QCOMPARE(fileBytes(storage->filePath()), before);
        QCOMPARE(folderEntries(m_folder), QStringList{EncryptedFileStorage::kFileName});
        QCOMPARE(readValue(*storage, QStringLiteral("quillmar_access_token")), QStringLiteral("access-1"));
        QCOMPARE(readValue(*openStorage(), QStringLiteral("quillmar_access_token")), QStringLiteral("access-1"));
#else
        QSKIP("needs a POSIX file-size limit");
#endif
    }

    void twoInstancesSeeEachOthersWrites()
    {
        auto first = openStorage();
        auto second = openStorage();
        // The second instance reads before any file exists, then must notice the file that the
        // first instance creates.
        QCOMPARE(readValue(*second, QStringLiteral("k")), std::nullopt);

        // Values of one length, so that only the file's identity and time can tell them apart.
        writeValue(*first, QStringLiteral("k"), QStringLiteral("value-1"));
        QCOMPARE(readValue(*second, QStringLiteral("k")), QStringLiteral("value-1"));
        writeValue(*second, QStringLiteral("k"), QStringLiteral("value-2"));
        QCOMPARE(readValue(*first, QStringLiteral("k")), QStringLiteral("value-2"));
        // The write through first must merge with the latest file, keeping value-2 from second
        // rather than an older copy of k.
        writeValue(*first, QStringLiteral("other"), QStringLiteral("x"));
        QCOMPARE(readValue(*second, QStringLiteral("k")), QStringLiteral("value-2"));
        QCOMPARE(readValue(*second, QStringLiteral("other")), QStringLiteral("x"));
        test::waitFor(second->remove(QStringLiteral("k")));
        QCOMPARE(readValue(*first, QStringLiteral("k")), std::nullopt);
        QCOMPARE(readValue(*first, QStringLiteral("other")), QStringLiteral("x"));
    }

    // Reads come from memory without a trip to the worker, but never ahead of a queued change nor
    // behind a change made through another instance.
    void readsFromMemoryOnlyWhileCurrent()
    {
        auto storage = openStorage();
        writeValue(*storage, QStringLiteral("k"), QStringLiteral("value-1"));
        QCoro::Task<std::optional<QString>> known = storage->read(QStringLiteral("k"));
        // isReady right after the call shows the read finished at once from memory, for a stored
        // key and for an absent one alike.
        QVERIFY(known.isReady());
        QCOMPARE(test::waitFor(std::move(known)), QStringLiteral("value-1"));
        QCoro::Task<std::optional<QString>> unknown = storage->read(QStringLiteral("never_written"));
        QVERIFY(unknown.isReady());
        QCOMPARE(test::waitFor(std::move(unknown)), std::nullopt);

        QCoro::Task<> change = storage->write(QStringLiteral("k"), QStringLiteral("value-2"));
        QCoro::Task<std::optional<QString>> behindChange = storage->read(QStringLiteral("k"));
        // A read issued while a write is still pending is not ready; it waits behind the write and
        // then sees value-2.
        QVERIFY(!behindChange.isReady());
        test::waitFor(std::move(change));
        QCOMPARE(test::waitFor(std::move(behindChange)), QStringLiteral("value-2"));

        // Changes made through fresh instances must reach the existing one's next reads, for a
        // write and for a remove.
        writeValue(*openStorage(), QStringLiteral("k"), QStringLiteral("value-3"));
        QCOMPARE(readValue(*storage, QStringLiteral("k")), QStringLiteral("value-3"));
        test::waitFor(openStorage()->remove(QStringLiteral("k")));
        QCOMPARE(readValue(*storage, QStringLiteral("k")), std::nullopt);
    }

    void operationsInFlightTogetherAreSerialised()
    {
        auto storage = openStorage();
        // All 20 writes are started before any is awaited; every key must then be in the reopened
        // file, so no write may drop another's entry.
        test::waitFor([](EncryptedFileStorage &s) -> QCoro::Task<> {
            std::vector<QCoro::Task<>> writes;
            for (int i = 0; i < 20; ++i)
                writes.push_back(s.write(QStringLiteral("key-%1").arg(i), QString::number(i)));
            for (auto &write : writes)
                co_await std::move(write);
        }(*storage));
        auto reopened = openStorage();
        for (int i = 0; i < 20; ++i)
            QCOMPARE(readValue(*reopened, QStringLiteral("key-%1").arg(i)), QString::number(i));
    }

    void keyIsLoadedOnceAndOffTheCallersThread()
    {
        seedFile();
        auto vault = std::make_shared<InMemoryKeyVault>();
        // A copy of the seeded key in a new vault, so this vault's counters start at zero.
        vault->setKey(m_vault->key());
        auto storage = openStorage(vault);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(readValue(*storage, QStringLiteral("quillmar_access_token")), QStringLiteral("access-1"));
            writeValue(*storage, QStringLiteral("counter"), QString::number(i));
        }
        // Thirty reads and thirty writes cost one key load and no key store.
        QCOMPARE(vault->loadCount(), 1);
        QCOMPARE(vault->storeCount(), 0);
        // lastCaller must be set, and it must not be the test's own thread.
        QVERIFY(vault->lastCaller() != std::thread::id());
        QVERIFY(vault->lastCaller() != std::this_thread::get_id());
    }

    void defaultFolderEndsWithCompanyAndProduct()
    {
        const QString folder = EncryptedFileStorage::defaultFolder();
        // The default folder must be absolute and end in the two-level company and product path.
        QVERIFY2(folder.endsWith(QStringLiteral("/Quillmar Labs/Quillmar")), qPrintable(folder));
        QVERIFY(QDir::isAbsolutePath(folder));
    }

#ifdef Q_OS_LINUX
    void unreachableSecretServiceWritesNothing()
    {
        const bool hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Points the D-Bus session bus at a socket that does not exist, so the Secret Service
        // vault cannot be reached; the variable is restored before asserting.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillmar-test-bus");
        auto storage = openStorage(std::make_shared<SecretServiceKeyVault>(m_folder));
        const auto failure =
            storageFailure(storage->write(QStringLiteral("quillmar_access_token"), QStringLiteral("t")));
        if (hadAddress)
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");

        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(QStringLiteral("Secret Service")), qPrintable(*failure));
        // The failed write left no file behind.
        QVERIFY(!QFileInfo::exists(storage->filePath()));
    }
#endif
};

// A QCoreApplication without a GUI gives the coroutine tasks and test::waitFor the event loop they
// run on.
QTEST_GUILESS_MAIN(TestEncryptedFileStorage)
#include "test_encrypted_file_storage.moc"
