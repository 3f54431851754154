#pragma once

#include "quillmar_export.h"
#include "services/protected_storage.h"

#include <memory>
#include <QtCore/QString>

class KeyVault;
class QThreadPool;

// ProtectedStorage as one AES-256-GCM encrypted file in a folder of its own. The file key lives
// in a KeyVault (the platform's protection of user secrets), never beside the data in the clear.
// All file and vault work runs on one serial worker thread, off the caller's thread; writes
// replace the file atomically, so a crash mid-write keeps the previous content.
class QUILLMAR_EXPORT EncryptedFileStorage final : public ProtectedStorage {
public:
    static inline const QString kFileName = QStringLiteral("protected_storage.bin");

    EncryptedFileStorage(QString folder, std::shared_ptr<KeyVault> vault);
    ~EncryptedFileStorage() override;

    EncryptedFileStorage(const EncryptedFileStorage &) = delete;
    EncryptedFileStorage &operator=(const EncryptedFileStorage &) = delete;

    // The per-user roaming application-data folder, then the company and product names.
    static QString defaultFolder();

    QString folder() const;
    QString filePath() const;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Deletes the file whatever it holds: the only way out of a file that no longer opens, and
    // only on explicit request. The key stays in the vault.
    QCoro::Task<> reset();

private:
    class State;

    std::shared_ptr<State> m_state;
    // Declared last so that it is destroyed first: its destructor waits for queued work.
    std::unique_ptr<QThreadPool> m_worker;
};
