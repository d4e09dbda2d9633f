/*
 * Checks the digest, cipher, Base64 and sealed-text functions against fixed answers, then checks
 * that malformed input gives an empty optional. The layers build on one another: sealed text is
 * Base64 over AES-256-CBC, with key and iv cut from the SHA-384 digest of a passphrase. When
 * several tests fail together, the lowest layer is therefore the place to start. The hex helpers
 * let raw bytes be written and compared as readable text.
 */
#include "kit/security/Crypto.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kit {
namespace {

// The cast matters where char is signed: a byte such as 0xcb would otherwise shift to a negative
// index. As unsigned it gives 0xc and 0xb, so "cb".
std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        text += kDigits[std::uint8_t(c) >> 4];
        text += kDigits[std::uint8_t(c) & 0xF];
    }
    return text;
}

// Takes two digits at a time, so "6bc1" becomes the bytes 0x6b and 0xc1. A lone last digit is
// dropped, and a pair that does not start as a number makes std::stoi throw.
std::string unhex(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += char(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    return bytes;
}

// Each digest is 48 bytes, which sealing uses up exactly as a 32-byte key and a 16-byte iv.
TEST(Crypto, Sha384KnownAnswers) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
    };
    for (const auto& [input, digest] : cases) EXPECT_EQ(hex(Crypto::sha384(input)), digest) << input;
}

// NIST SP 800-38A F.2.5 (CBC-AES256.Encrypt); PKCS#7 then adds one whole block of padding.
TEST(Crypto, Aes256CbcNistVector) {
    const std::string key = unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string iv = unhex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = unhex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string cipher =
        "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
    std::optional<std::string> encrypted = Crypto::aes256CbcEncrypt(plain, key, iv);
    ASSERT_TRUE(encrypted);
    // The 64 plain bytes are four whole blocks, so padding brings the result to 80. The published
    // vector has no padding, which is why only the first 64 bytes are compared with it; the round
    // trip covers the rest.
    ASSERT_EQ(encrypted->size(), plain.size() + 16);
    EXPECT_EQ(hex(encrypted->substr(0, plain.size())), cipher);
    EXPECT_EQ(Crypto::aes256CbcDecrypt(*encrypted, key, iv), plain);
}

TEST(Crypto, AesRefusesWrongSizesAndBrokenCipherText) {
    const std::string key(32, 'k'), iv(16, 'i');
    std::string cipher = *Crypto::aes256CbcEncrypt("some plain text that spans three blocks", key, iv);
    std::string badPadding = cipher;
    // The text is 39 bytes, filled up to 48 with nine bytes of padding. Changing one bit of the
    // last cipher block garbles that whole block when decrypted, padding included. All inputs are
    // fixed, so the outcome is the same on every run.
    badPadding.back() ^= 0x01;
    struct Case {
        const char* name;
        std::string cipher, key, iv;
    };
    const Case cases[] = {
        {"short key", cipher, std::string(31, 'k'), iv},
        {"long iv", cipher, key, std::string(17, 'i')},
        {"empty", "", key, iv},
        {"not whole blocks", cipher.substr(0, 20), key, iv},
        {"broken padding", badPadding, key, iv},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crypto::aes256CbcDecrypt(c.cipher, c.key, c.iv), std::nullopt) << c.name;
    // Sixteen bytes would suit AES-128; the key is refused and no smaller cipher is chosen for it.
    EXPECT_EQ(Crypto::aes256CbcEncrypt("x", std::string(16, 'k'), iv), std::nullopt);
}

// RFC 4648 section 10.
TEST(Crypto, Base64Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Crypto::base64Encode(bytes), text);
        EXPECT_EQ(Crypto::base64Decode(text), bytes);
    }
    // 768 bytes hold each value three times, and since 256 leaves 1 when divided by 3, each value
    // falls once on each position of a three-byte group.
    std::string all;
    for (int i = 0; i < 256 * 3; ++i) all += char(i);
    std::string encoded = Crypto::base64Encode(all);
    // The 1024 characters run well past the widths at which some encoders break lines, so a
    // wrapped result would show here.
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Crypto::base64Decode(encoded), all);
    // The bits 111110 111111 1111(00) are 62, 63 and 60, which reaches the two alphabet characters
    // that are neither letters nor digits.
    EXPECT_EQ(Crypto::base64Encode("\xfb\xff"), "+/8=");
}

TEST(Crypto, Base64RefusesMalformedText) {
    // Decoding is strict: missing or misplaced padding, white space, anything after the padding
    // and the URL-safe "-" and "_" all refuse the whole text. "Zg==Zg==" is two valid texts
    // joined, which is not one valid text.
    for (const char* text : {"Zg=", "Zg", "Z===", "====", "Zm9v\n", "Zm 9v",
                             "Zm9v====", "=Zg=", "Zg==Zg==", "Zm9*", "Zm-_", "Zm9vYg=a"})
        EXPECT_EQ(Crypto::base64Decode(text), std::nullopt) << text;
}

// The fixed answers below hold for this passphrase only; a change here means computing them again.
constexpr const char* kPassphrase = "demo-binding-passphrase-change-me";

TEST(Crypto, SealedTextKnownAnswers) {
    // Computed independently: AES-256-CBC with key and iv cut from SHA-384 of the passphrase.
    EXPECT_EQ(Crypto::encryptText("hello 壁纸", kPassphrase), "XE3oO4Pp2BynNaDrPVXmSY==");
    // Empty text still seals to one block made up of padding, so it stays distinct from an empty
    // sealed text, which cannot be opened.
    EXPECT_EQ(Crypto::encryptText("", kPassphrase), "YCm+0JqCqt5g3V9MmzQ2MJ==");
    EXPECT_EQ(Crypto::decryptText("XE3oO4Pp2BynNaDrPVXmSY==", kPassphrase), "hello 壁纸");
    EXPECT_EQ(Crypto::decryptText("YCm+0JqCqt5g3V9MmzQ2MJ==", kPassphrase), "");
}

TEST(Crypto, SealedTextRoundTripsAndGrowsByWholeBlocks) {
    for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 100}) {
        std::string text(n, 'a');
        std::optional<std::string> sealed = Crypto::encryptText(text, kPassphrase);
        ASSERT_TRUE(sealed);
        // Padding always adds at least one byte: 15 bytes give 16, but 16 give 32 and 32 give 48.
        EXPECT_EQ(Crypto::base64Decode(*sealed)->size(), 16 * (n / 16 + 1)) << n;
        EXPECT_EQ(Crypto::decryptText(*sealed, kPassphrase), text);
    }
    // The iv comes from the passphrase and is not random, so equal texts seal to equal results.
    EXPECT_EQ(Crypto::encryptText("2.00", kPassphrase), Crypto::encryptText("2.00", kPassphrase));
}

TEST(Crypto, OpeningABrokenSealedTextGivesNone) {
    // 23 bytes seal to two blocks. Dropping the first makes the second combine with the iv in
    // place of the cipher block it was chained to, which spoils the padding at its end.
    std::string sealed = *Crypto::encryptText("access-token-1234567890", kPassphrase);
    std::string cipher = *Crypto::base64Decode(sealed);
    std::string tampered = cipher;
    tampered.back() ^= 0x55;
    // Sealed with the proper key and iv, so the padding is right and only the check for UTF-8 can
    // refuse it; 0xff and 0xfe occur nowhere in UTF-8.
    std::string withInvalidUtf8 = Crypto::base64Encode(*Crypto::aes256CbcEncrypt(
        "\xff\xfe", Crypto::sha384(kPassphrase).substr(0, 32), Crypto::sha384(kPassphrase).substr(32, 16)));
    struct Case {
        const char* name;
        std::string sealed;
        // Rows that give no passphrase use the right one, so their failure comes from the sealed
        // text alone.
        std::string passphrase = kPassphrase;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not Base64", "!!!not base64!!!"},
        {"plain text", "access-token"},
        {"one block short", Crypto::base64Encode(cipher.substr(16))},
        {"not whole blocks", Crypto::base64Encode(cipher.substr(0, 20))},
        {"tampered last block", Crypto::base64Encode(tampered)},
        {"wrong passphrase", sealed, "another-passphrase"},
        {"decrypts to bytes that are not UTF-8", withInvalidUtf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crypto::decryptText(c.sealed, c.passphrase), std::nullopt) << c.name;
}

}  // namespace
}  // namespace kit
