/*
 * Runs EncryptedFileStorage against the session's live Secret Service through
 * SecretServiceKeyVault, with one vault per storage folder under a temporary directory.
 * initTestCase loads a key once as a probe and fails the whole run if the vault throws. Every test
 * creates its folders through newFolder, which records them so that cleanup can delete each
 * folder's key from the keyring after every test. The tests check four things: written values come
 * back through a reopened storage, the file holds neither the plaintext nor the 32-byte key, each
 * folder gets its own key, and a file whose key is gone can be neither read nor written and stays
 * unchanged.
 */
#include "services/encrypted_file_storage.h"
#include "services/platform/linux/secret_service_key_vault.h"

#include "support/wait_for.h"
#include <memory>
#include <qcoro/qcorotask.h>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QTest>
#include <vector>

namespace {

// Turns a task's ProtectedStorageError into its message, or into nullopt when test::failureOf
// reports no such error. The tests can then match on the wording.
template <typename T> std::optional<QString> storageFailure(QCoro::Task<T> task)
{
    const auto error = test::failureOf<ProtectedStorageError>(std::move(task));
    return error ? std::optional<QString>(QString::fromUtf8(error->what())) : std::nullopt;
}

// A file that cannot be opened gives an empty array, so a missing file and an empty one look the
// same here.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Against the session's real Secret Service: run under scripts/with-keyring.
class TestSecretServiceStorage : public QObject {
    Q_OBJECT

private:
    // The files are removed with this directory, but the keys live in the keyring, which is why
    // cleanup exists.
    QTemporaryDir m_dir;
    // Every folder handed out in the current test, so cleanup knows whose keys to delete.
    std::vector<QString> m_folders;

    QString newFolder(const QString &name)
    {
        const QString folder = m_dir.path() + QLatin1Char('/') + name;
        m_folders.push_back(folder);
        return folder;
    }

    // Each storage gets a fresh vault built from the same folder path, so reopening a folder finds
    // the key written earlier under that path.
    static std::unique_ptr<EncryptedFileStorage> openStorage(const QString &folder)
    {
        return std::make_unique<EncryptedFileStorage>(folder, std::make_shared<SecretServiceKeyVault>(folder));
    }

private slots:
    // A QFAIL here stops every test, so a missing keyring shows up as one clear message instead of
    // many failures.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        try {
            SecretServiceKeyVault(m_dir.path() + QStringLiteral("/probe")).loadKey();
        } catch (const KeyVaultError &error) {
            QFAIL(qPrintable(
                QStringLiteral("no Secret Service reachable (run under scripts/with-keyring): %1").arg(error.what())));
        }
    }

    // Runs after each test. A key that cannot be removed only warns, so a passing test is not
    // failed by its teardown. The list is cleared so the next test does not retry those folders.
    void cleanup()
    {
        for (const QString &folder : m_folders) {
            try {
                SecretServiceKeyVault(folder).removeKey();
            } catch (const KeyVaultError &error) {
                qWarning("could not remove a test key: %s", error.what());
            }
        }
        m_folders.clear();
    }

    void roundTripThroughTheKeyring()
    {
        const QString folder = newFolder(QStringLiteral("round-trip"));
        {
            // The inner scope destroys the first storage before the key is read and the folder
            // reopened, so the reads below must come from the file through a new vault.
            auto storage = openStorage(folder);
            test::waitFor(storage->write(QStringLiteral("quillmar_access_token"), QStringLiteral("access-SECRET-1")));
            test::waitFor(storage->write(QStringLiteral("quillmar_refresh_token"), QStringLiteral("refresh-SECRET-1")));
        }
        const auto key = SecretServiceKeyVault(folder).loadKey();
        QVERIFY(key.has_value());
        QCOMPARE(key->size(), std::size_t{32});

        auto reopened = openStorage(folder);
        QCOMPARE(test::waitFor(reopened->read(QStringLiteral("quillmar_access_token"))),
                 QStringLiteral("access-SECRET-1"));
        QCOMPARE(test::waitFor(reopened->read(QStringLiteral("quillmar_refresh_token"))),
                 QStringLiteral("refresh-SECRET-1"));
        // A name that was never written reads as nullopt, not as a failure.
        QCOMPARE(test::waitFor(reopened->read(QStringLiteral("never_written"))), std::nullopt);

        const QByteArray bytes = fileBytes(reopened->filePath());
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains("SECRET"));
        // Checks that the raw 32 key bytes do not appear in the file, beside the plaintext check
        // above.
        QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(key->data()), 32)));
    }

    void everyFolderHasItsOwnKey()
    {
        const QString first = newFolder(QStringLiteral("first"));
        const QString second = newFolder(QStringLiteral("second"));
        test::waitFor(openStorage(first)->write(QStringLiteral("k"), QStringLiteral("one")));
        test::waitFor(openStorage(second)->write(QStringLiteral("k"), QStringLiteral("two")));
        const auto firstKey = SecretServiceKeyVault(first).loadKey();
        const auto secondKey = SecretServiceKeyVault(second).loadKey();
        QVERIFY(firstKey && secondKey);
        // Copying the first folder's file over the second's makes a file encrypted under another
        // key, which must fail authentication rather than decrypt.
        QVERIFY(*firstKey != *secondKey);

        // The first folder's file does not open with the second folder's key.
        const QString secondFile = second + QLatin1Char('/') + EncryptedFileStorage::kFileName;
        QVERIFY(QFile::remove(secondFile));
        QVERIFY(QFile::copy(first + QLatin1Char('/') + EncryptedFileStorage::kFileName, secondFile));
        const auto failure = storageFailure(openStorage(second)->read(QStringLiteral("k")));
        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(QStringLiteral("authentication")), qPrintable(*failure));
    }

    void fileWithoutItsKeyIsAnError()
    {
        const QString folder = newFolder(QStringLiteral("key-removed"));
        test::waitFor(openStorage(folder)->write(QStringLiteral("k"), QStringLiteral("v")));
        const QByteArray before = fileBytes(folder + QLatin1Char('/') + EncryptedFileStorage::kFileName);
        // After this only the file remains. Both reading and writing must fail, the bytes must
        // match the copy taken before, and loadKey must still find nothing, so the failed write
        // created no new key.
        SecretServiceKeyVault(folder).removeKey();

        auto storage = openStorage(folder);
        const auto failure = storageFailure(storage->read(QStringLiteral("k")));
        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(QStringLiteral("missing")), qPrintable(*failure));
        QVERIFY(storageFailure(storage->write(QStringLiteral("k"), QStringLiteral("w"))).has_value());
        QCOMPARE(fileBytes(storage->filePath()), before);
        QCOMPARE(SecretServiceKeyVault(folder).loadKey(), std::nullopt);
    }
};

// Runs under a QCoreApplication with no GUI, which the coroutine waits need for their event loop.
QTEST_GUILESS_MAIN(TestSecretServiceStorage)
#include "test_secret_service_storage.moc"
