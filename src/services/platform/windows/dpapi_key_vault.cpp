/*
 * Keeps one folder's key in a file, sealed by the Windows data-protection API for the current
 * user. Loading reads the file and unprotects it, and a missing file or folder means no key.
 * Storing protects the key and writes the blob beside its target, then moves it over the old file.
 * Removing deletes the file, and a file that is already gone is no error. The Handle and LocalBlob
 * wrappers free system resources on every path, and plaintext copies of the key are zeroed.
 */
#include "services/platform/windows/dpapi_key_vault.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The data-protection declarations need the base Windows types first.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <dpapi.h>
// clang-format on

#include <string>
#include <system_error>

namespace {

// A genuine blob of a 32-byte key is a few hundred bytes; anything far larger is not ours.
constexpr DWORD kMaxBlobSize = 64 * 1024;
// Stored inside each protected blob as its description; it is not secret.
constexpr const wchar_t *kDescription = L"Quillmar protected storage key";

// Adds the Windows error code to the message. The code must be read before any other system call
// can overwrite it.
[[noreturn]] void failWith(const char *what, DWORD code)
{
    throw KeyVaultError(std::string(what) + " (Windows error " + std::to_string(code) + ")");
}

class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    // CreateFileW signals failure with INVALID_HANDLE_VALUE, so that value and a null handle are
    // both treated as nothing to close.
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE get() const { return m_handle; }
    // Closes now, so that a failure to close is seen before the file is used.
    bool close()
    {
        // The handle is marked invalid whether or not closing succeeds, so the destructor never
        // closes it a second time.
        const bool closed = CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

// Output of the data-protection API, released with LocalFree and wiped first when it is secret.
class LocalBlob {
public:
    LocalBlob() = default;
    ~LocalBlob()
    {
        // Only output holding the plain key is zeroed before LocalFree. The protected blob from
        // storeKey is not secret.
        if (blob.pbData) {
            if (secret)
                SecureZeroMemory(blob.pbData, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
    LocalBlob(const LocalBlob &) = delete;
    LocalBlob &operator=(const LocalBlob &) = delete;

    DATA_BLOB blob{0, nullptr};
    bool secret = false;
};

std::vector<BYTE> readBlobFile(const std::filesystem::path &path, bool &missing)
{
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file.valid()) {
        const DWORD code = GetLastError();
        // Only a missing file or folder counts as "no key". Denied access or a locked file still
        // throws.
        missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        if (missing)
            return {};
        failWith("The protected key file could not be opened", code);
    }
    missing = false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size))
        failWith("The size of the protected key file could not be read", GetLastError());
    // The 64 KiB cap also means the size fits the DWORD cast used for the read below.
    if (size.QuadPart <= 0 || size.QuadPart > kMaxBlobSize)
        throw KeyVaultError("The protected key file is empty or too large to be genuine.");

    std::vector<BYTE> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        failWith("The protected key file could not be read", GetLastError());
    if (read != bytes.size())
        throw KeyVaultError("The protected key file was shorter than its size.");
    return bytes;
}

// Written beside the target and moved over it, so a crash leaves the old key or the new one.
void writeBlobFile(const std::filesystem::path &path, const BYTE *data, DWORD size)
{
    // The temporary file sits in the same folder with ".tmp" added to the blob's name.
    std::filesystem::path temporary = path;
    temporary += L".tmp";
    Handle file(
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        failWith("The protected key file could not be created", GetLastError());
    DWORD written = 0;
    const bool ok =
        WriteFile(file.get(), data, size, &written, nullptr) && written == size && FlushFileBuffers(file.get());
    // Read right after the write chain, before close() can replace the error code.
    const DWORD code = GetLastError();
    // The temporary file is deleted on any write or close failure, so a failed store leaves only
    // the previous key file.
    if (!file.close() || !ok) {
        DeleteFileW(temporary.c_str());
        failWith("The protected key file could not be written", code);
    }
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has reached the disk.
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD moveCode = GetLastError();
        DeleteFileW(temporary.c_str());
        failWith("The protected key file could not be put in place", moveCode);
    }
}

} // namespace

DpapiKeyVault::DpapiKeyVault(const std::filesystem::path &folder) : m_blobPath(folder / kBlobFileName) {}

std::optional<KeyBytes> DpapiKeyVault::loadKey()
{
    bool missing = false;
    std::vector<BYTE> sealed = readBlobFile(m_blobPath, missing);
    if (missing)
        return std::nullopt;

    DATA_BLOB input{static_cast<DWORD>(sealed.size()), sealed.data()};
    LocalBlob output;
    // Marked secret because the output is the plain key, which LocalBlob then zeroes before
    // freeing.
    output.secret = true;
    // UI_FORBIDDEN makes the call fail instead of prompting the user. A blob sealed for another
    // user or machine also fails here and throws.
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output.blob))
        failWith("The protected key could not be unprotected for this user", GetLastError());
    return KeyBytes(output.blob.pbData, output.blob.pbData + output.blob.cbData);
}

void DpapiKeyVault::storeKey(const KeyBytes &key)
{
    // An empty key is refused here, so a stored file is never empty; readBlobFile rejects an empty
    // file.
    if (key.empty())
        throw KeyVaultError("An empty key cannot be protected.");
    std::error_code error;
    std::filesystem::create_directories(m_blobPath.parent_path(), error);
    if (error)
        throw KeyVaultError("The folder of the protected key could not be created: " + error.message());

    KeyBytes copy = key; // the API takes a non-const input
    DATA_BLOB input{static_cast<DWORD>(copy.size()), copy.data()};
    LocalBlob output;
    const bool protectedOk =
        CryptProtectData(&input, kDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output.blob) != 0;
    // Captured before the copy is zeroed, so the error that is reported belongs to
    // CryptProtectData.
    const DWORD code = GetLastError();
    SecureZeroMemory(copy.data(), copy.size());
    if (!protectedOk)
        failWith("The key could not be protected for this user", code);
    writeBlobFile(m_blobPath, output.blob.pbData, output.blob.cbData);
}

void DpapiKeyVault::removeKey()
{
    // A file or folder that is already missing counts as removed, and every other failure throws.
    if (!DeleteFileW(m_blobPath.c_str())) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            failWith("The protected key file could not be deleted", code);
    }
}
