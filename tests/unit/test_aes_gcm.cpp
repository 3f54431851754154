// The AES-256-GCM backend the protected storage seals its file with: known answers shared with the
// Windows backend's check, refusal of anything altered, and arguments of the wrong size.
#include "aes_gcm_vectors.h"
#include "services/aes_gcm.h"

#include <algorithm>
#include <functional>
#include <QtTest/QtTest>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Groups the five inputs that open takes, so an alteration can change just one of them in place.
struct Sealed {
    Bytes key, nonce, aad, cipher, tag;
};

// The alterations below touch cipher[7], nonce[11], tag[15] and aad[0], so the third vector must
// have at least eight ciphertext bytes and non-empty additional data.
Sealed sealedSample()
{
    const AesGcmVector &vector = kAesGcmVectors[2];
    return {fromHex(vector.key), fromHex(vector.nonce), fromHex(vector.aad), fromHex(vector.cipher),
            fromHex(vector.tag)};
}

using Alteration = std::function<void(Sealed &)>;

} // namespace

// Registered so a QTest data column can carry a lambda that changes one part of a Sealed.
Q_DECLARE_METATYPE(Alteration)

class TestAesGcm : public QObject {
    Q_OBJECT

private slots:
    // One row per known-answer vector, named by the vector's own name field.
    void knownAnswers_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(std::size(kAesGcmVectors)); ++i)
            QTest::newRow(kAesGcmVectors[i].name) << i;
    }

    void knownAnswers()
    {
        QFETCH(int, index);
        const AesGcmVector &vector = kAesGcmVectors[index];
        const Bytes key = fromHex(vector.key), nonce = fromHex(vector.nonce), aad = fromHex(vector.aad);
        const Bytes plain = fromHex(vector.plain);

        // The ciphertext buffer is sized to the plaintext, since GCM output has the same length as
        // its input; the tag takes kTagSize bytes.
        Bytes cipher(plain.size()), tag(aes_gcm::kTagSize);
        aes_gcm::seal(key, nonce, aad, plain, cipher, tag);
        QCOMPARE(cipher, fromHex(vector.cipher));
        QCOMPARE(tag, fromHex(vector.tag));

        // Filled with 0xAA first, so an open that reported success without writing the plaintext
        // would fail the comparison.
        Bytes opened(cipher.size(), 0xAA);
        QVERIFY(aes_gcm::open(key, nonce, aad, cipher, tag, opened));
        QCOMPARE(opened, plain);
    }

    // Each row changes exactly one input, by a flipped bit, emptied additional data or a byte
    // dropped from the ciphertext; every such change must make open fail.
    void refusesAlteredInput_data()
    {
        QTest::addColumn<Alteration>("alter");
        QTest::newRow("ciphertext byte") << Alteration([](Sealed &s) { s.cipher[7] ^= 0x01; });
        QTest::newRow("last ciphertext byte") << Alteration([](Sealed &s) { s.cipher.back() ^= 0x80; });
        QTest::newRow("tag byte") << Alteration([](Sealed &s) { s.tag[15] ^= 0x01; });
        QTest::newRow("additional data byte") << Alteration([](Sealed &s) { s.aad[0] ^= 0x01; });
        QTest::newRow("additional data left out") << Alteration([](Sealed &s) { s.aad.clear(); });
        QTest::newRow("nonce byte") << Alteration([](Sealed &s) { s.nonce[11] ^= 0x01; });
        QTest::newRow("other key") << Alteration([](Sealed &s) { s.key[0] ^= 0x01; });
        QTest::newRow("ciphertext cut short") << Alteration([](Sealed &s) { s.cipher.pop_back(); });
    }

    void refusesAlteredInput()
    {
        QFETCH(Alteration, alter);
        Sealed sealed = sealedSample();
        alter(sealed);
        // Filled with 0xAA first, so the all-zero check below shows that open cleared the buffer
        // rather than just leaving it untouched.
        Bytes plain(sealed.cipher.size(), 0xAA);
        QVERIFY(!aes_gcm::open(sealed.key, sealed.nonce, sealed.aad, sealed.cipher, sealed.tag, plain));
        // Nothing of a text that failed authentication is handed back.
        QVERIFY(std::all_of(plain.begin(), plain.end(), [](std::uint8_t b) { return b == 0; }));
    }

    // Each row breaks a single size: a 32-byte key, a 12-byte nonce, a 16-byte tag and output at
    // least as long as the 4-byte text are expected otherwise.
    void wrongSizesAreErrors_data()
    {
        QTest::addColumn<int>("keySize");
        QTest::addColumn<int>("nonceSize");
        QTest::addColumn<int>("tagSize");
        QTest::addColumn<int>("outputSize");
        QTest::newRow("128-bit key") << 16 << 12 << 16 << 4;
        QTest::newRow("empty key") << 0 << 12 << 16 << 4;
        QTest::newRow("16-byte nonce") << 32 << 16 << 16 << 4;
        QTest::newRow("short tag") << 32 << 12 << 12 << 4;
        QTest::newRow("output too small") << 32 << 12 << 16 << 3;
    }

    void wrongSizesAreErrors()
    {
        QFETCH(int, keySize);
        QFETCH(int, nonceSize);
        QFETCH(int, tagSize);
        QFETCH(int, outputSize);
        // The same 4-byte text serves as the plaintext for seal and as the ciphertext for open.
        const Bytes key(keySize, 1), nonce(nonceSize, 2), text(4, 3);
        Bytes out(outputSize), tag(tagSize);
        QVERIFY_THROWS_EXCEPTION(aes_gcm::CryptoError, aes_gcm::seal(key, nonce, {}, text, out, tag));
        // Both seal and open must throw CryptoError on a bad size rather than return false; open's
        // result is cast to void because only the throw is checked.
        QVERIFY_THROWS_EXCEPTION(aes_gcm::CryptoError, (void)aes_gcm::open(key, nonce, {}, text, tag, out));
    }

    // Two 32-byte draws must differ and the first must not be all zeros, which shows that
    // randomBytes fills the whole buffer.
    void randomBytesDiffer()
    {
        Bytes first(aes_gcm::kKeySize), second(aes_gcm::kKeySize);
        aes_gcm::randomBytes(first);
        aes_gcm::randomBytes(second);
        QVERIFY(first != second);
        QVERIFY(first != Bytes(aes_gcm::kKeySize, 0));
    }
};

// Runs with a core application object only; no GUI is needed for these checks.
QTEST_GUILESS_MAIN(TestAesGcm)
#include "test_aes_gcm.moc"
