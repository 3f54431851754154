// Round-trips a key through the DPAPI vault in a throwaway folder. Exit code 0 when every check
// holds; each failed check prints one line.

#include "services/platform/windows/dpapi_key_vault.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <windows.h>

namespace {

// Counts failed checks, including an unexpected exception caught in main.
int failures = 0;

void check(bool condition, const char *what)
{
    if (!condition) {
        std::printf("FAIL: %s\n", what);
        ++failures;
    }
}

// The process id and tick count keep separate or repeated runs out of each other's folder.
std::filesystem::path makeScratchFolder()
{
    const auto base = std::filesystem::temp_directory_path();
    const auto name =
        L"quillmar-dpapi-check-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
    const auto folder = base / name;
    std::filesystem::create_directories(folder);
    return folder;
}

// Byte i is (i*37+11) mod 256, giving 11, 48, 85 and so on. Because 37 is odd, all 32 bytes
// differ, which makes the search for the key in the blob meaningful.
KeyBytes sampleKey()
{
    KeyBytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return key;
}

// Returns true only for KeyVaultError. Any other exception propagates to main, where it counts as
// a failure.
template <typename Action> bool throwsVaultError(Action action)
{
    try {
        action();
    } catch (const KeyVaultError &) {
        return true;
    }
    return false;
}

void run(const std::filesystem::path &folder)
{
    // The "nested" folder does not exist yet, so storing relies on the vault creating it.
    DpapiKeyVault vault(folder / L"nested");
    check(!vault.loadKey().has_value(), "a vault never written reads as none");

    const KeyBytes key = sampleKey();
    vault.storeKey(key);
    check(vault.loadKey() == key, "the stored key reads back");
    // A fresh instance has to read the key from disk, not from the first instance's memory.
    check(DpapiKeyVault(folder / L"nested").loadKey() == key, "a second vault on the folder reads the key");

    // Reads the sealed blob's raw bytes to check that the 32 key bytes do not appear in them as a
    // run.
    std::ifstream blob(vault.blobPath(), std::ios::binary);
    const std::string sealed((std::istreambuf_iterator<char>(blob)), std::istreambuf_iterator<char>());
    blob.close();
    check(sealed.find(std::string(key.begin(), key.end())) == std::string::npos, "the key is not in the clear");

    KeyBytes other = key;
    other[0] ^= 0xff;
    vault.storeKey(other);
    check(vault.loadKey() == other, "a second store replaces the key");
    // Checks that no temporary file is left next to the blob after the store.
    check(!std::filesystem::exists(vault.blobPath().wstring() + L".tmp"), "no temporary file is left");

    {
        std::fstream tamper(vault.blobPath(), std::ios::binary | std::ios::in | std::ios::out);
        tamper.seekp(static_cast<std::streamoff>(sealed.size() / 2));
        tamper.put('\x5a');
        tamper.seekp(static_cast<std::streamoff>(sealed.size() / 2 + 1));
        tamper.put('\xa5');
    }
    // An altered blob must raise KeyVaultError rather than read as no key or a wrong key.
    check(throwsVaultError([&] { vault.loadKey(); }), "an altered blob is an error");

    vault.removeKey();
    check(!vault.loadKey().has_value(), "a removed key reads as none");
    // Removing a key that is already gone must not throw, since any exception here would count as
    // a failure in main.
    vault.removeKey();
}

} // namespace

int main()
{
    const auto folder = makeScratchFolder();
    try {
        run(folder);
    } catch (const std::exception &error) {
        std::printf("FAIL: unexpected error: %s\n", error.what());
        ++failures;
    }
    // The error_code overload keeps a failed cleanup from throwing or changing the result.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // Prints the failure count, which also sets the exit code.
    std::printf(failures == 0 ? "dpapi key vault: all checks passed\n" : "dpapi key vault: %d check(s) failed\n",
                failures);
    return failures == 0 ? 0 : 1;
}
