/*
 * Implements the aes_gcm functions over Windows CNG with AES-256-GCM. Each seal or open checks
 * sizes, then opens a provider and key through GcmKey, which frees both when the call returns or
 * throws. modeInfo packs the nonce, the additional data and the tag buffer, and one BCryptEncrypt
 * or BCryptDecrypt call does the whole job. When decryption fails, the plaintext is wiped. A tag
 * mismatch returns false, while other system errors throw.
 */
#include "services/aes_gcm.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>
#include <climits>

namespace aes_gcm {
namespace {

// The tag-mismatch status is missing from some SDK headers.
constexpr NTSTATUS kAuthTagMismatch = static_cast<NTSTATUS>(0xC000A002L);

bool succeeded(NTSTATUS status)
{
    // Success and informational NTSTATUS values are non-negative, while warnings and errors have
    // the sign bit set.
    return status >= 0;
}

void checkSizes(Bytes key, Bytes nonce, Bytes aad, std::size_t textSize, std::size_t outSize, std::size_t tagSize)
{
    if (key.size() != kKeySize || nonce.size() != kNonceSize || tagSize != kTagSize || outSize != textSize)
        throw CryptoError("AES-256-GCM needs a 32-byte key, a 12-byte nonce, a 16-byte tag and an output "
                          "the size of the input.");
    // CNG takes ULONG lengths, hence ULONG_MAX here where the OpenSSL build checks INT_MAX.
    if (textSize > ULONG_MAX || aad.size() > ULONG_MAX)
        throw CryptoError("The text is too large for AES-256-GCM.");
}

// The AES provider in GCM mode with one key object; both are released on every path.
class GcmKey {
public:
    explicit GcmKey(Bytes key)
    {
        // sizeof on the wide-string macro counts its terminating null, and that null is part of
        // the property length.
        const bool ok =
            succeeded(BCryptOpenAlgorithmProvider(&m_algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0)) &&
            succeeded(BCryptSetProperty(m_algorithm, BCRYPT_CHAINING_MODE,
                                        reinterpret_cast<PUCHAR>(const_cast<wchar_t *>(BCRYPT_CHAIN_MODE_GCM)),
                                        sizeof BCRYPT_CHAIN_MODE_GCM, 0)) &&
            succeeded(BCryptGenerateSymmetricKey(m_algorithm, &m_key, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                                 static_cast<ULONG>(key.size()), 0));
        // A constructor that throws never runs the destructor, so handles opened before the
        // failing step are freed here.
        if (!ok) {
            release();
            throw CryptoError("The AES-256-GCM cipher could not be set up.");
        }
    }
    ~GcmKey() { release(); }

    GcmKey(const GcmKey &) = delete;
    GcmKey &operator=(const GcmKey &) = delete;

    BCRYPT_KEY_HANDLE handle() const { return m_key; }

private:
    void release()
    {
        if (m_key)
            BCryptDestroyKey(m_key);
        if (m_algorithm)
            BCryptCloseAlgorithmProvider(m_algorithm, 0);
        // Set to null so that the destructor's later release call closes nothing twice.
        m_key = nullptr;
        m_algorithm = nullptr;
    }

    BCRYPT_ALG_HANDLE m_algorithm = nullptr;
    BCRYPT_KEY_HANDLE m_key = nullptr;
};

// CNG takes every buffer as writable; it writes only to the output and, on encryption, the tag.
PUCHAR writable(Bytes bytes)
{
    return const_cast<PUCHAR>(bytes.data());
}

BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO modeInfo(Bytes nonce, Bytes aad, PUCHAR tag)
{
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    info.pbNonce = writable(nonce);
    info.cbNonce = static_cast<ULONG>(nonce.size());
    // Empty additional data goes to CNG as a null pointer with a zero length.
    info.pbAuthData = aad.empty() ? nullptr : writable(aad);
    info.cbAuthData = static_cast<ULONG>(aad.size());
    // When sealing, CNG writes the computed tag into this buffer; when opening, it reads the
    // expected tag from it.
    info.pbTag = tag;
    info.cbTag = static_cast<ULONG>(kTagSize);
    return info;
}

} // namespace

void randomBytes(Output out)
{
    if (out.size() > ULONG_MAX || !succeeded(BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                                             BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        throw CryptoError("No secure random bytes could be drawn.");
}

void seal(Bytes key, Bytes nonce, Bytes aad, Bytes plain, Output cipher, Output tag)
{
    checkSizes(key, nonce, aad, plain.size(), cipher.size(), tag.size());
    const GcmKey gcm(key);
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = modeInfo(nonce, aad, tag.data());
    ULONG written = 0;
    const NTSTATUS status =
        BCryptEncrypt(gcm.handle(), plain.empty() ? nullptr : writable(plain), static_cast<ULONG>(plain.size()), &info,
                      nullptr, 0, cipher.empty() ? nullptr : cipher.data(), static_cast<ULONG>(cipher.size()), &written,
                      0);
    // The byte count must equal the input: 64 bytes of plaintext must report 64 bytes written.
    if (!succeeded(status) || written != plain.size())
        throw CryptoError("The text could not be encrypted.");
}

bool open(Bytes key, Bytes nonce, Bytes aad, Bytes cipher, Bytes tag, Output plain)
{
    checkSizes(key, nonce, aad, cipher.size(), plain.size(), tag.size());
    const GcmKey gcm(key);
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = modeInfo(nonce, aad, writable(tag));
    ULONG written = 0;
    const NTSTATUS status =
        BCryptDecrypt(gcm.handle(), cipher.empty() ? nullptr : writable(cipher), static_cast<ULONG>(cipher.size()),
                      &info, nullptr, 0, plain.empty() ? nullptr : plain.data(), static_cast<ULONG>(plain.size()),
                      &written, 0);
    // Only a successful status with every byte accounted for counts as opened.
    if (succeeded(status) && written == cipher.size())
        return true;
    cleanse(plain.data(), plain.size());
    // A tag mismatch, or success with a short count, is treated as a failed open and returns
    // false. Any other status is a system failure and throws.
    if (status == kAuthTagMismatch || succeeded(status))
        return false;
    throw CryptoError("The text could not be decrypted.");
}

void cleanse(void *data, std::size_t size)
{
    if (size > 0)
        SecureZeroMemory(data, size);
}

} // namespace aes_gcm
