#pragma once

// Deliberately free of Qt: the Windows backend is built and checked on its own with the plain
// Win32 API. Each platform links exactly one backend: the system's own cryptography on Windows
// (CNG), OpenSSL elsewhere.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

// Part of the module's interface (its tests call it), without the module's export header, which the
// Windows check does not have.
#if defined(__ELF__)
#define AES_GCM_EXPORT __attribute__((visibility("default")))
#else
#define AES_GCM_EXPORT
#endif

namespace aes_gcm {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using Bytes = std::span<const std::uint8_t>;
using Output = std::span<std::uint8_t>;

// The cipher or the random source could not be used, or an argument has the wrong size. Never
// thrown for a message that does not authenticate: open() answers false for that.
class AES_GCM_EXPORT CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills the output from the system's cryptographically secure random source.
AES_GCM_EXPORT void randomBytes(Output out);

// AES-256-GCM: encrypts plain into cipher (same size) and writes the 16-byte tag, which covers
// aad as well. The key is 32 bytes, the nonce 12.
AES_GCM_EXPORT void seal(Bytes key, Bytes nonce, Bytes aad, Bytes plain, Output cipher, Output tag);

// Decrypts cipher into plain (same size) when the tag authenticates cipher and aad under key and
// nonce; otherwise answers false and leaves plain zeroed, never a partly decrypted text.
[[nodiscard]] AES_GCM_EXPORT bool open(Bytes key, Bytes nonce, Bytes aad, Bytes cipher, Bytes tag, Output plain);

// Overwrites secret bytes in a way the optimiser may not drop.
AES_GCM_EXPORT void cleanse(void *data, std::size_t size);

} // namespace aes_gcm
