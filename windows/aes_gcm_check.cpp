// Holds the Windows AES-256-GCM backend (the system's CNG) to the same known answers as the host's,
// so that a protected-storage file sealed on one opens on the other, and checks that it refuses
// altered input and wrong sizes. Exit code 0 when every check holds; each failed check prints one
// line.

#include "aes_gcm_vectors.h"
#include "services/aes_gcm.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Counts failed checks; main's exit code is 0 only while this stays 0.
int failures = 0;

void check(bool condition, const std::string &what)
{
    if (!condition) {
        std::printf("FAIL: %s\n", what.c_str());
        ++failures;
    }
}

// Used for two purposes: to show that a refused open wiped its output buffer, and that a random
// draw is not all zeros.
bool allZero(const Bytes &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Seals the vector's plain text and compares both ciphertext and tag with the expected bytes, then
// opens its own output again. Any CryptoError counts as one failure that names the vector.
void checkKnownAnswer(const AesGcmVector &vector)
{
    const Bytes key = fromHex(vector.key), nonce = fromHex(vector.nonce), aad = fromHex(vector.aad);
    const Bytes plain = fromHex(vector.plain);
    Bytes cipher(plain.size()), tag(aes_gcm::kTagSize);
    try {
        aes_gcm::seal(key, nonce, aad, plain, cipher, tag);
        check(cipher == fromHex(vector.cipher), std::string(vector.name) + ": ciphertext");
        check(tag == fromHex(vector.tag), std::string(vector.name) + ": tag");
        // Pre-filled with 0xAA, so the comparison only passes if open wrote every byte.
        Bytes opened(cipher.size(), 0xAA);
        check(aes_gcm::open(key, nonce, aad, cipher, tag, opened) && opened == plain,
              std::string(vector.name) + ": opens to the plain text");
    } catch (const aes_gcm::CryptoError &error) {
        check(false, std::string(vector.name) + ": " + error.what());
    }
}

// Holds the inputs to open() so that each alteration can change exactly one of them.
struct Sealed {
    Bytes key, nonce, aad, cipher, tag;
};

// Starts from vector index 2. The alterations in main assume that vector has non-empty additional
// data, at least 8 ciphertext bytes, a 12-byte nonce and a 16-byte tag.
void checkRefused(const char *what, const std::function<void(Sealed &)> &alter)
{
    const AesGcmVector &vector = kAesGcmVectors[2];
    Sealed s{fromHex(vector.key), fromHex(vector.nonce), fromHex(vector.aad), fromHex(vector.cipher),
             fromHex(vector.tag)};
    alter(s);
    // Filled with 0xAA, so allZero below can only pass if the refused open overwrote the buffer
    // with zeros.
    Bytes plain(s.cipher.size(), 0xAA);
    try {
        // A refusal must come back as false; a thrown CryptoError counts as a failure.
        check(!aes_gcm::open(s.key, s.nonce, s.aad, s.cipher, s.tag, plain), std::string(what) + ": refused");
        check(allZero(plain), std::string(what) + ": nothing of the text handed back");
    } catch (const aes_gcm::CryptoError &error) {
        check(false, std::string(what) + ": an error instead of a refusal: " + error.what());
    }
}

// Builds fixed-pattern inputs (key bytes 1, nonce bytes 2, four text bytes 3) with one size wrong.
// Both seal() and open() must throw for that size.
void checkSizeError(const char *what, std::size_t keySize, std::size_t nonceSize, std::size_t tagSize,
                    std::size_t outputSize)
{
    const Bytes key(keySize, 1), nonce(nonceSize, 2), text(4, 3);
    Bytes out(outputSize), tag(tagSize);
    bool sealThrew = false, openThrew = false;
    try {
        aes_gcm::seal(key, nonce, {}, text, out, tag);
    } catch (const aes_gcm::CryptoError &) {
        sealThrew = true;
    }
    try {
        (void)aes_gcm::open(key, nonce, {}, text, tag, out);
    } catch (const aes_gcm::CryptoError &) {
        openThrew = true;
    }
    check(sealThrew && openThrew, std::string(what) + ": an error on both sides");
}

} // namespace

int main()
{
    for (const AesGcmVector &vector : kAesGcmVectors)
        checkKnownAnswer(vector);

    // Each alteration flips or drops one bit, byte or field. Every one must make authentication
    // fail.
    checkRefused("ciphertext byte", [](Sealed &s) { s.cipher[7] ^= 0x01; });
    checkRefused("last ciphertext byte", [](Sealed &s) { s.cipher.back() ^= 0x80; });
    checkRefused("tag byte", [](Sealed &s) { s.tag[15] ^= 0x01; });
    checkRefused("additional data byte", [](Sealed &s) { s.aad[0] ^= 0x01; });
    checkRefused("additional data left out", [](Sealed &s) { s.aad.clear(); });
    checkRefused("nonce byte", [](Sealed &s) { s.nonce[11] ^= 0x01; });
    checkRefused("other key", [](Sealed &s) { s.key[0] ^= 0x01; });
    // The plain buffer in checkRefused is sized from the shortened ciphertext, so only the
    // authentication can refuse this case.
    checkRefused("ciphertext cut short", [](Sealed &s) { s.cipher.pop_back(); });

    // Each row breaks one size against the accepted 32-byte key, 12-byte nonce and 16-byte tag.
    // The last row leaves a 3-byte output for 4 bytes of text.
    checkSizeError("128-bit key", 16, 12, 16, 4);
    checkSizeError("16-byte nonce", 32, 16, 16, 4);
    checkSizeError("short tag", 32, 12, 12, 4);
    checkSizeError("output too small", 32, 12, 16, 3);

    try {
        Bytes first(aes_gcm::kKeySize), second(aes_gcm::kKeySize);
        aes_gcm::randomBytes(first);
        aes_gcm::randomBytes(second);
        // Two key-sized draws that are equal or all zero would show the generator is not producing
        // fresh bytes.
        check(first != second && !allZero(first), "two random draws differ");
    } catch (const aes_gcm::CryptoError &error) {
        check(false, std::string("random bytes: ") + error.what());
    }

    if (failures == 0)
        std::printf("aes-gcm: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
