#pragma once

#include "quillmar_export.h"
#include "services/key_vault.h"

#include <QtCore/QString>

// The file key of one storage folder, kept base64 in the user's Secret Service collection.
// The item's attributes name the company, the product and the folder, so every folder has
// its own key. Uses the blocking API: run it on a worker thread.
class QUILLMAR_EXPORT SecretServiceKeyVault final : public KeyVault {
public:
    explicit SecretServiceKeyVault(const QString &folder);

    std::optional<KeyBytes> loadKey() override;
    void storeKey(const KeyBytes &key) override;
    // Deletes this folder's key; a key that is not there is no error.
    void removeKey();

    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
};
