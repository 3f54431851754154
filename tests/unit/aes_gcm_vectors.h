#pragma once

// Known answers of AES-256-GCM with 96-bit nonces, shared by the host test and the Windows check
// so that both backends are held to the same ciphertexts: a file sealed on one system must open
// on the other. Free of Qt, like the backends.

#include <cstdint>
#include <string_view>
#include <vector>

struct AesGcmVector {
    const char *name;
    std::string_view key;
    std::string_view nonce;
    std::string_view aad;
    std::string_view plain;
    std::string_view cipher;
    std::string_view tag;
};

inline constexpr AesGcmVector kAesGcmVectors[] = {
    {"empty text, no additional data", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"one block, no additional data", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18",
     "d0d1c8a799996bf0265b98b5d48ab919"},
    {"partial last block with additional data", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888", "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf"
     "5aa0"
     "de657ba637b39",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6"
     "393ba"
     "7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

inline std::vector<std::uint8_t> fromHex(std::string_view hex)
{
    const auto digit = [](char c) -> std::uint8_t {
        return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    };
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(digit(hex[i]) << 4 | digit(hex[i + 1])));
    return bytes;
}
