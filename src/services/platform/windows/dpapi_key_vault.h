#pragma once

#include "services/key_vault.h"

#include <filesystem>

// The file key protected by the Windows data-protection API for the current user, kept as a
// small blob file beside the encrypted storage file. Plain Win32 and standard C++, no Qt.
class DpapiKeyVault final : public KeyVault {
public:
    static constexpr const wchar_t *kBlobFileName = L"protected_storage.key";

    explicit DpapiKeyVault(const std::filesystem::path &folder);

    std::optional<KeyBytes> loadKey() override;
    void storeKey(const KeyBytes &key) override;
    // Deletes the blob file; a key that is not there is no error.
    void removeKey();

    const std::filesystem::path &blobPath() const { return m_blobPath; }

private:
    std::filesystem::path m_blobPath;
};
