#include "services/encrypted_file_storage.h"

#include "services/aes_gcm.h"
#include "services/app_identity.h"
#include "services/json.h"
#include "services/key_vault.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/stat.h>
#endif

#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <mutex>

namespace {

// File layout: magic, format version, nonce, ciphertext, tag. Magic and version are the
// additional authenticated data, so a changed header fails like a changed body.
constexpr char kMagic[4] = {'Q', 'M', 'P', 'S'};
constexpr char kFormatVersion = 1;
constexpr int kHeaderSize = 5;
constexpr int kNonceSize = static_cast<int>(aes_gcm::kNonceSize);
constexpr int kTagSize = static_cast<int>(aes_gcm::kTagSize);
constexpr int kMinFileSize = kHeaderSize + kNonceSize + kTagSize;
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
constexpr std::size_t kKeySize = aes_gcm::kKeySize;
constexpr int kLockTimeoutMs = 10000;

using Entries = std::map<QString, QString>;

[[noreturn]] void fail(const QString &message)
{
    throw ProtectedStorageError(message.toStdString());
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        aes_gcm::cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

void wipe(KeyBytes &bytes)
{
    if (!bytes.empty())
        aes_gcm::cleanse(bytes.data(), bytes.size());
    bytes.clear();
}

aes_gcm::Bytes spanOf(const QByteArray &bytes, qsizetype offset = 0, qsizetype size = -1)
{
    if (size < 0)
        size = bytes.size() - offset;
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()) + offset, static_cast<std::size_t>(size)};
}

aes_gcm::Output spanOf(QByteArray &bytes, qsizetype offset, qsizetype size)
{
    return {reinterpret_cast<std::uint8_t *>(bytes.data()) + offset, static_cast<std::size_t>(size)};
}

QByteArray seal(const KeyBytes &key, const QByteArray &plain)
{
    QByteArray sealed(kHeaderSize + kNonceSize + plain.size() + kTagSize, '\0');
    std::memcpy(sealed.data(), kMagic, sizeof kMagic);
    sealed[4] = kFormatVersion;
    try {
        aes_gcm::randomBytes(spanOf(sealed, kHeaderSize, kNonceSize));
    } catch (const aes_gcm::CryptoError &) {
        fail(QStringLiteral("No secure random nonce could be drawn."));
    }
    const qsizetype cipherOffset = kHeaderSize + kNonceSize;
    try {
        aes_gcm::seal(key, spanOf(sealed, kHeaderSize, kNonceSize), spanOf(sealed, 0, kHeaderSize), spanOf(plain),
                      spanOf(sealed, cipherOffset, plain.size()),
                      spanOf(sealed, cipherOffset + plain.size(), kTagSize));
    } catch (const aes_gcm::CryptoError &error) {
        fail(QStringLiteral("The protected storage could not be encrypted: %1").arg(QString::fromUtf8(error.what())));
    }
    return sealed;
}

// The plaintext, or none when the file does not authenticate under this key.
std::optional<QByteArray> unseal(const KeyBytes &key, const QByteArray &sealed)
{
    const qsizetype cipherOffset = kHeaderSize + kNonceSize;
    const qsizetype cipherLength = sealed.size() - kMinFileSize;
    QByteArray plain(cipherLength, '\0');
    bool authentic = false;
    try {
        authentic =
            aes_gcm::open(key, spanOf(sealed, kHeaderSize, kNonceSize), spanOf(sealed, 0, kHeaderSize),
                          spanOf(sealed, cipherOffset, cipherLength),
                          spanOf(sealed, cipherOffset + cipherLength, kTagSize), spanOf(plain, 0, cipherLength));
    } catch (const aes_gcm::CryptoError &error) {
        wipe(plain);
        fail(QStringLiteral("The protected storage could not be decrypted: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!authentic) {
        wipe(plain);
        return std::nullopt;
    }
    return plain;
}

QByteArray encodeEntries(const Entries &entries)
{
    Json object = Json::object();
    for (const auto &[key, value] : entries)
        object[json::toStd(key)] = json::toStd(value);
    return json::dump(object);
}

Entries decodeEntries(const QByteArray &plain, const QString &path)
{
    const std::optional<Json> document = json::parse(plain);
    if (!document || !document->is_object())
        fail(QStringLiteral("The protected storage file %1 decrypts to unreadable content.").arg(path));
    Entries entries;
    for (const auto &[key, value] : document->items()) {
        if (!value.is_string())
            fail(QStringLiteral("The protected storage file %1 holds a value that is not a text.").arg(path));
        entries[json::toQString(key)] = json::toQString(value.get<std::string>());
    }
    return entries;
}

// What tells a changed file from the one already decrypted, without opening it. An atomic
// replace always gives a new inode, which catches rewrites within the timestamp granularity.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 identity = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
#ifdef Q_OS_LINUX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        // Anything but absence is left for the read to report.
        return FileStamp{.exists = errno != ENOENT};
    }
    return FileStamp{
        .exists = true,
        .size = static_cast<qint64>(status.st_size),
        .modifiedNs = static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
        .changedNs = static_cast<qint64>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec,
        .identity = static_cast<quint64>(status.st_ino),
    };
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return FileStamp{
        .exists = true,
        .size = info.size(),
        .modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000,
        .changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000,
        .identity = 0,
    };
#endif
}

// Exceptions must not cross QtConcurrent, which would wrap them; the outcome carries them back.
struct Outcome {
    std::optional<QString> value;
    std::exception_ptr error;
};

QCoro::Task<std::optional<QString>> runSerially(QThreadPool &worker, std::function<std::optional<QString>()> job)
{
    QFuture<Outcome> future = QtConcurrent::run(&worker, [job = std::move(job)]() -> Outcome {
        try {
            return Outcome{job(), nullptr};
        } catch (...) {
            return Outcome{std::nullopt, std::current_exception()};
        }
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.value;
}

} // namespace

// Everything that touches the file or the vault. Lives on the storage's worker thread only, so it
// needs no lock of its own; the lock file serialises writers of other instances and processes.
class EncryptedFileStorage::State {
public:
    State(QString folder, std::shared_ptr<KeyVault> vault)
        : m_folder(QDir::cleanPath(std::move(folder)))
        , m_filePath(m_folder + QLatin1Char('/') + EncryptedFileStorage::kFileName)
        , m_vault(std::move(vault))
    {
        if (!m_vault)
            fail(QStringLiteral("The protected storage needs a key vault."));
    }

    ~State()
    {
        if (m_key)
            wipe(*m_key);
    }

    const QString &folder() const { return m_folder; }
    const QString &filePath() const { return m_filePath; }

    // Changes queued on the worker and not yet done: while there is one, a read must wait its
    // turn there, or it could answer with the value the change is about to replace.
    std::atomic_int pendingChanges{0};

    // The value as of the worker's last look at the file, read on the caller's thread; none when
    // that look is no longer current (never made, or the file changed since, through another
    // instance or process). A stat is far cheaper than a trip to the worker and back.
    std::optional<std::optional<QString>> readPublished(const QString &key) const
    {
        const FileStamp stamp = stampOf(m_filePath);
        const std::lock_guard lock(m_publishedMutex);
        if (!m_published || !(stamp == m_published->stamp))
            return std::nullopt;
        const auto found = m_published->entries.find(key);
        if (found == m_published->entries.end())
            return std::optional<QString>();
        return std::optional<QString>(found->second);
    }

    std::optional<QString> read(const QString &key)
    {
        const Entries &entries = current();
        const auto found = entries.find(key);
        if (found == entries.end())
            return std::nullopt;
        return found->second;
    }

    void write(const QString &key, const QString &value)
    {
        const auto lock = lockForWriting();
        Entries entries = current();
        const auto found = entries.find(key);
        if (found != entries.end() && found->second == value)
            return;
        entries[key] = value;
        commit(std::move(entries));
    }

    void remove(const QString &key)
    {
        if (!stampOf(m_filePath).exists)
            return;
        const auto lock = lockForWriting();
        Entries entries = current();
        if (entries.erase(key) == 0)
            return;
        commit(std::move(entries));
    }

    void reset()
    {
        const auto lock = lockForWriting();
        m_cached = false;
        m_entries.clear();
        publish();
        if (QFile::exists(m_filePath) && !QFile::remove(m_filePath))
            fail(QStringLiteral("The protected storage file %1 could not be deleted.").arg(m_filePath));
    }

private:
    // The decrypted entries, read again only when the file changed since the last look.
    const Entries &current()
    {
        const FileStamp stamp = stampOf(m_filePath);
        if (m_cached && stamp == m_stamp)
            return m_entries;
        m_cached = false;
        publish();
        m_entries = stamp.exists ? decode(readFile()) : Entries{};
        m_stamp = stamp;
        m_cached = true;
        publish();
        return m_entries;
    }

    void publish()
    {
        const std::lock_guard lock(m_publishedMutex);
        if (m_cached)
            m_published = Published{m_stamp, m_entries};
        else
            m_published.reset();
    }

    QByteArray readFile() const
    {
        QFile file(m_filePath);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("The protected storage file %1 could not be opened: %2")
                     .arg(m_filePath, file.errorString()));
        if (file.size() > kMaxFileSize)
            fail(QStringLiteral("The protected storage file %1 is too large to be genuine.").arg(m_filePath));
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            fail(QStringLiteral("The protected storage file %1 could not be read: %2")
                     .arg(m_filePath, file.errorString()));
        return bytes;
    }

    Entries decode(const QByteArray &sealed)
    {
        if (sealed.size() < kMinFileSize || std::memcmp(sealed.constData(), kMagic, sizeof kMagic) != 0)
            fail(QStringLiteral("The file %1 is not a protected storage file, or it is truncated.").arg(m_filePath));
        if (sealed.at(4) != kFormatVersion)
            fail(QStringLiteral("The protected storage file %1 has an unknown format version %2.")
                     .arg(m_filePath)
                     .arg(static_cast<int>(sealed.at(4))));

        const bool keyWasCached = m_key.has_value();
        std::optional<QByteArray> plain = unseal(requireKey(), sealed);
        if (!plain && keyWasCached) {
            // Another instance may have started over with a new key since this one cached its own.
            m_key.reset();
            plain = unseal(requireKey(), sealed);
        }
        if (!plain)
            fail(QStringLiteral("The protected storage file %1 failed authentication: it was altered, or it "
                                "was encrypted with a key other than the one in the key vault.")
                     .arg(m_filePath));
        Entries entries = decodeEntries(*plain, m_filePath);
        wipe(*plain);
        return entries;
    }

    void commit(Entries entries)
    {
        QByteArray plain = encodeEntries(entries);
        const QByteArray sealed = seal(keyForWriting(), plain);
        wipe(plain);

        QSaveFile file(m_filePath);
        if (!file.open(QIODevice::WriteOnly))
            fail(QStringLiteral("The protected storage file %1 could not be written: %2")
                     .arg(m_filePath, file.errorString()));
        // The content is encrypted anyway; still, nobody else has any business reading it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(sealed) != sealed.size() || !file.commit())
            fail(QStringLiteral("The protected storage file %1 could not be written, the previous content "
                                "is kept: %2")
                     .arg(m_filePath, file.errorString()));
        m_entries = std::move(entries);
        m_stamp = stampOf(m_filePath);
        m_cached = true;
        publish();
    }

    // The key of an existing file: a file without its key is never taken for an empty store.
    const KeyBytes &requireKey()
    {
        if (!m_key)
            m_key = loadVaultKey();
        if (!m_key)
            fail(QStringLiteral("The protected storage file %1 exists but its key is missing from the key "
                                "vault, so the stored values cannot be read.")
                     .arg(m_filePath));
        return *m_key;
    }

    // Only reached without a file, or with a file whose key is already cached.
    const KeyBytes &keyForWriting()
    {
        if (m_key)
            return *m_key;
        if (std::optional<KeyBytes> stored = loadVaultKey()) {
            m_key = std::move(stored);
            return *m_key;
        }
        KeyBytes fresh(kKeySize);
        try {
            aes_gcm::randomBytes(fresh);
        } catch (const aes_gcm::CryptoError &) {
            fail(QStringLiteral("No secure random key could be drawn."));
        }
        try {
            m_vault->storeKey(fresh);
        } catch (const KeyVaultError &error) {
            wipe(fresh);
            fail(QStringLiteral("A new key for the protected storage could not be stored, nothing was "
                                "written: %1")
                     .arg(QString::fromStdString(error.what())));
        }
        m_key = std::move(fresh);
        return *m_key;
    }

    std::optional<KeyBytes> loadVaultKey()
    {
        std::optional<KeyBytes> key;
        try {
            key = m_vault->loadKey();
        } catch (const KeyVaultError &error) {
            fail(QStringLiteral("The key vault of the protected storage is unavailable: %1")
                     .arg(QString::fromStdString(error.what())));
        }
        if (key && key->size() != kKeySize) {
            wipe(*key);
            fail(QStringLiteral("The key vault holds a protected storage key of the wrong size."));
        }
        return key;
    }

    std::unique_ptr<QLockFile> lockForWriting()
    {
        if (!QFileInfo::exists(m_folder)) {
            if (!QDir().mkpath(m_folder))
                fail(QStringLiteral("The protected storage folder %1 could not be created.").arg(m_folder));
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        auto lock = std::make_unique<QLockFile>(m_filePath + QStringLiteral(".lock"));
        if (!lock->tryLock(kLockTimeoutMs))
            fail(QStringLiteral("The protected storage file %1 could not be locked for writing (%2).")
                     .arg(m_filePath, lock->error() == QLockFile::LockFailedError
                                          ? QStringLiteral("held by another process")
                                          : QStringLiteral("no permission")));
        return lock;
    }

    const QString m_folder;
    const QString m_filePath;
    const std::shared_ptr<KeyVault> m_vault;
    std::optional<KeyBytes> m_key;
    Entries m_entries;
    FileStamp m_stamp;
    bool m_cached = false;

    struct Published {
        FileStamp stamp;
        Entries entries;
    };
    mutable std::mutex m_publishedMutex;
    std::optional<Published> m_published;
};

EncryptedFileStorage::EncryptedFileStorage(QString folder, std::shared_ptr<KeyVault> vault)
    : m_state(std::make_shared<State>(std::move(folder), std::move(vault))), m_worker(std::make_unique<QThreadPool>())
{
    // One thread that never retires: the serial order of the work, and a stable thread for
    // key services that prefer one.
    m_worker->setMaxThreadCount(1);
    m_worker->setExpiryTimeout(-1);
}

EncryptedFileStorage::~EncryptedFileStorage() = default;

QString EncryptedFileStorage::defaultFolder()
{
#ifdef Q_OS_WIN
    const QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    if (base.isEmpty())
        fail(QStringLiteral("The per-user application-data folder is unknown."));
    return QDir::cleanPath(base + QLatin1Char('/') + QString::fromUtf8(app_identity::kCompanyName) + QLatin1Char('/') +
                           QString::fromUtf8(app_identity::kProductName));
}

QString EncryptedFileStorage::folder() const
{
    return m_state->folder();
}

QString EncryptedFileStorage::filePath() const
{
    return m_state->filePath();
}

// Each job is a named closure: GCC 12 destroys a closure temporary inside a co_await expression
// twice, which would release the shared state once too often.

namespace {

// Counts a change as pending from its queueing until its caller resumes, whatever the outcome.
struct PendingChange {
    explicit PendingChange(std::atomic_int &counter) : m_counter(counter) { ++m_counter; }
    ~PendingChange() { --m_counter; }
    PendingChange(const PendingChange &) = delete;
    PendingChange &operator=(const PendingChange &) = delete;

private:
    std::atomic_int &m_counter;
};

} // namespace

QCoro::Task<std::optional<QString>> EncryptedFileStorage::read(QString key)
{
    // Every request reads the tokens, the establishment and the installation id: answered from
    // the worker's last look at the file while nothing is queued and the file is unchanged.
    if (m_state->pendingChanges.load() == 0) {
        if (std::optional<std::optional<QString>> published = m_state->readPublished(key))
            co_return std::move(*published);
    }
    const auto job = [state = m_state, key = std::move(key)] { return state->read(key); };
    co_return co_await runSerially(*m_worker, job);
}

QCoro::Task<> EncryptedFileStorage::write(QString key, QString value)
{
    const std::shared_ptr<State> state = m_state;
    const PendingChange pending(state->pendingChanges);
    const auto job = [state, key = std::move(key), value = std::move(value)] {
        state->write(key, value);
        return std::optional<QString>();
    };
    co_await runSerially(*m_worker, job);
}

QCoro::Task<> EncryptedFileStorage::remove(QString key)
{
    const std::shared_ptr<State> state = m_state;
    const PendingChange pending(state->pendingChanges);
    const auto job = [state, key = std::move(key)] {
        state->remove(key);
        return std::optional<QString>();
    };
    co_await runSerially(*m_worker, job);
}

QCoro::Task<> EncryptedFileStorage::reset()
{
    const std::shared_ptr<State> state = m_state;
    const PendingChange pending(state->pendingChanges);
    const auto job = [state] {
        state->reset();
        return std::optional<QString>();
    };
    co_await runSerially(*m_worker, job);
}
