#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ProtectedStorage;

// The four values that must survive a restart and never lie in the clear on disk. Stateless:
// every operation goes to the protected storage, whose failures reach the caller unchanged.
class QUILLMAR_EXPORT SecureTokenStore {
public:
    static inline const QString kAccessTokenKey = QStringLiteral("quillmar_access_token");
    static inline const QString kRefreshTokenKey = QStringLiteral("quillmar_refresh_token");
    static inline const QString kActiveEstablishmentKey = QStringLiteral("quillmar_active_establishment_id");
    static inline const QString kInstallationIdKey = QStringLiteral("quillmar_installation_id");
    // The account the stored tokens were given to: a change queued under them belongs to it, and
    // a change of another account is never sent under them.
    static inline const QString kTokenAccountKey = QStringLiteral("quillmar_token_account");

    explicit SecureTokenStore(std::shared_ptr<ProtectedStorage> storage);

    // The application's one instance, over the platform's protected storage.
    static std::shared_ptr<SecureTokenStore> shared();

    QCoro::Task<std::optional<QString>> readAccessToken() const;
    QCoro::Task<std::optional<QString>> readRefreshToken() const;
    QCoro::Task<> saveTokens(QString accessToken, QString refreshToken) const;
    // Removes both tokens, their account and the active establishment; the installation id stays.
    QCoro::Task<> clearTokens() const;
    QCoro::Task<std::optional<QString>> readTokenAccount() const;
    QCoro::Task<> saveTokenAccount(QString accountId) const;
    // Stores a new sign-in's tokens: the account of the previous tokens is removed first, so no
    // moment passes where the new tokens look like that account's.
    QCoro::Task<> saveSignIn(QString accountId, QString accessToken, QString refreshToken) const;
    QCoro::Task<std::optional<qint64>> readActiveEstablishmentId() const;
    QCoro::Task<> saveActiveEstablishmentId(qint64 id) const;
    QCoro::Task<std::optional<QString>> readInstallationId() const;
    QCoro::Task<> saveInstallationId(QString id) const;

    const std::shared_ptr<ProtectedStorage> &storage() const { return m_storage; }

private:
    std::shared_ptr<ProtectedStorage> m_storage;
};
