/*
 * Implements the aes_gcm functions over OpenSSL's EVP interface with AES-256-GCM. Each seal or
 * open checks sizes first and builds a fresh context from the key and nonce. It feeds the
 * additional data before the text, and the unique_ptr frees the context on every path. Opening
 * sets the expected tag before the final call, which is where the tag is verified. A failed open
 * wipes any plaintext already written.
 */
#include "services/aes_gcm.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace aes_gcm {
namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// GCM adds no padding, so the output must match the input size: 100 bytes in give 100 bytes out.
// The INT_MAX limits exist because every EVP length below is an int.
void checkSizes(Bytes key, Bytes nonce, Bytes aad, std::size_t textSize, std::size_t outSize, std::size_t tagSize)
{
    if (key.size() != kKeySize || nonce.size() != kNonceSize || tagSize != kTagSize || outSize != textSize)
        throw CryptoError("AES-256-GCM needs a 32-byte key, a 12-byte nonce, a 16-byte tag and an output "
                          "the size of the input.");
    if (textSize > INT_MAX || aad.size() > INT_MAX)
        throw CryptoError("The text is too large for AES-256-GCM.");
}

// Set up in two steps. The first call picks the cipher with no key, so the nonce length can be set
// to 12 bytes before the second call gives the key and nonce.
CipherContext newContext(bool encrypt, Bytes key, Bytes nonce)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    const int mode = encrypt ? 1 : 0;
    const bool ok =
        context && EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, mode) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data(), mode) == 1;
    if (!ok)
        throw CryptoError("The AES-256-GCM cipher could not be set up.");
    return context;
}

} // namespace

void randomBytes(Output out)
{
    // The size is tested before the cast, so a buffer above INT_MAX throws instead of being
    // truncated.
    if (out.size() > INT_MAX || RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        throw CryptoError("No secure random bytes could be drawn.");
}

void seal(Bytes key, Bytes nonce, Bytes aad, Bytes plain, Output cipher, Output tag)
{
    checkSizes(key, nonce, aad, plain.size(), cipher.size(), tag.size());
    CipherContext context = newContext(true, key, nonce);
    int length = 0;
    int finalLength = 0;
    // A null output makes the first update take the additional data only, and it must come before
    // the text. In GCM the final call adds no bytes, and the tag is read only after it.
    const bool ok =
        EVP_EncryptUpdate(context.get(), nullptr, &length, aad.data(), static_cast<int>(aad.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), cipher.data(), &length, plain.data(), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipher.data() + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag.data()) == 1;
    if (!ok)
        throw CryptoError("The text could not be encrypted.");
}

bool open(Bytes key, Bytes nonce, Bytes aad, Bytes cipher, Bytes tag, Output plain)
{
    checkSizes(key, nonce, aad, cipher.size(), plain.size(), tag.size());
    CipherContext context = newContext(false, key, nonce);
    // The tag is handed over as the library wants it, writable; the caller's stays untouched.
    std::uint8_t expected[kTagSize];
    std::copy(tag.begin(), tag.end(), expected);
    int length = 0;
    int finalLength = 0;
    // Any failure here returns false instead of throwing, including a tag that does not match at
    // the final call. Only bad sizes or a failed setup throw.
    const bool ok =
        EVP_DecryptUpdate(context.get(), nullptr, &length, aad.data(), static_cast<int>(aad.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), plain.data(), &length, cipher.data(), static_cast<int>(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), expected) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plain.data() + length, &finalLength) == 1;
    if (!ok)
        cleanse(plain.data(), plain.size());
    return ok;
}

void cleanse(void *data, std::size_t size)
{
    // An empty buffer is skipped without calling the library.
    if (size > 0)
        OPENSSL_cleanse(data, size);
}

} // namespace aes_gcm
