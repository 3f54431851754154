#pragma once

// Deliberately free of Qt: the Windows backend is built on its own with the plain Win32 API.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

using KeyBytes = std::vector<std::uint8_t>;

// The key service was unreachable, refused the request, or holds an unreadable key.
class KeyVaultError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Keeps the one secret that unlocks the protected storage file, outside that file and under the
// operating system's protection of the user's secrets. Implementations block; callers run them on
// a worker thread. Every failure is a KeyVaultError.
class KeyVault {
public:
    virtual ~KeyVault() = default;

    // The stored key, or none when no key was ever stored.
    virtual std::optional<KeyBytes> loadKey() = 0;
    // Stores the key, replacing any earlier one.
    virtual void storeKey(const KeyBytes &key) = 0;

protected:
    KeyVault() = default;
    KeyVault(const KeyVault &) = default;
    KeyVault &operator=(const KeyVault &) = default;
};
