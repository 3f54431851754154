/*
 * Keeps the sign-in tokens, their account, the active establishment id and the installation id as
 * strings under fixed keys in a ProtectedStorage. Each call goes straight to that storage and
 * hands back its task. The shared instance uses an encrypted file storage in the default folder,
 * whose key vault is DPAPI on Windows and the Secret Service elsewhere. Methods that await more
 * than once first copy the storage pointer, so the storage outlives the store for the whole call.
 */
#include "services/secure_token_store.h"

#include "services/encrypted_file_storage.h"
#include "services/protected_storage.h"

#if defined(Q_OS_WIN)
#include "services/platform/windows/dpapi_key_vault.h"

#include <filesystem>
#else
#include "services/platform/linux/secret_service_key_vault.h"
#endif

namespace {

// Only plain decimal digits with an optional minus sign: no blanks, no "+", no hex, no overflow.
std::optional<qint64> parseDecimal(const QString &text)
{
    // A lone "-" gives start 1 and size 1, so it is refused; for "-12" only "12" is checked digit
    // by digit.
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    // The digit check lets a value too large for qint64 through, such as twenty nines; toLongLong
    // then sets ok to false.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::shared_ptr<ProtectedStorage> platformStorage()
{
    const QString folder = EncryptedFileStorage::defaultFolder();
#if defined(Q_OS_WIN)
    auto vault = std::make_shared<DpapiKeyVault>(std::filesystem::path(folder.toStdWString()));
#else
    auto vault = std::make_shared<SecretServiceKeyVault>(folder);
#endif
    return std::make_shared<EncryptedFileStorage>(folder, std::move(vault));
}

} // namespace

SecureTokenStore::SecureTokenStore(std::shared_ptr<ProtectedStorage> storage) : m_storage(std::move(storage)) {}

std::shared_ptr<SecureTokenStore> SecureTokenStore::shared()
{
    // Built once, on the first call, and only then is the platform storage made.
    static const std::shared_ptr<SecureTokenStore> instance = std::make_shared<SecureTokenStore>(platformStorage());
    return instance;
}

QCoro::Task<std::optional<QString>> SecureTokenStore::readAccessToken() const
{
    return m_storage->read(kAccessTokenKey);
}

QCoro::Task<std::optional<QString>> SecureTokenStore::readRefreshToken() const
{
    return m_storage->read(kRefreshTokenKey);
}

QCoro::Task<> SecureTokenStore::saveTokens(QString accessToken, QString refreshToken) const
{
    // The coroutine may outlive this object across an await. The local copy keeps the storage
    // alive, and the access token is written before the refresh token.
    const auto storage = m_storage;
    co_await storage->write(kAccessTokenKey, std::move(accessToken));
    co_await storage->write(kRefreshTokenKey, std::move(refreshToken));
}

QCoro::Task<> SecureTokenStore::clearTokens() const
{
    const auto storage = m_storage;
    co_await storage->remove(kAccessTokenKey);
    co_await storage->remove(kRefreshTokenKey);
    co_await storage->remove(kActiveEstablishmentKey);
    co_await storage->remove(kTokenAccountKey);
}

QCoro::Task<std::optional<QString>> SecureTokenStore::readTokenAccount() const
{
    const auto storage = m_storage;
    co_return co_await storage->read(kTokenAccountKey);
}

QCoro::Task<> SecureTokenStore::saveTokenAccount(QString accountId) const
{
    const auto storage = m_storage;
    co_await storage->write(kTokenAccountKey, accountId);
}

QCoro::Task<> SecureTokenStore::saveSignIn(QString accountId, QString accessToken, QString refreshToken) const
{
    const auto storage = m_storage;
    co_await storage->remove(kTokenAccountKey);
    co_await saveTokens(std::move(accessToken), std::move(refreshToken));
    co_await storage->write(kTokenAccountKey, accountId);
}

QCoro::Task<std::optional<qint64>> SecureTokenStore::readActiveEstablishmentId() const
{
    const auto storage = m_storage;
    const std::optional<QString> stored = co_await storage->read(kActiveEstablishmentKey);
    // A stored value that is not plain decimal reads as absent, the same as no value.
    co_return stored ? parseDecimal(*stored) : std::nullopt;
}

QCoro::Task<> SecureTokenStore::saveActiveEstablishmentId(qint64 id) const
{
    // QString::number writes the form parseDecimal reads back, so -5 is stored as "-5".
    return m_storage->write(kActiveEstablishmentKey, QString::number(id));
}

QCoro::Task<std::optional<QString>> SecureTokenStore::readInstallationId() const
{
    return m_storage->read(kInstallationIdKey);
}

QCoro::Task<> SecureTokenStore::saveInstallationId(QString id) const
{
    return m_storage->write(kInstallationIdKey, std::move(id));
}
