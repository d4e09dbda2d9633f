/*
 * Wraps OpenSSL's digest and AES calls and adds a hand-written Base64 codec. Both AES directions
 * share one helper that checks sizes before OpenSSL sees a pointer. Sealing a text derives key and
 * iv from the passphrase, encrypts, then encodes; opening runs the same steps backwards and ends
 * with a UTF-8 check. Failures in the AES and decoding steps travel up as an empty optional, and
 * no state is kept between calls.
 */
#include "kit/security/Crypto.h"

#include "kit/base/Text.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace kit {
namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::optional<std::string> aes256Cbc(bool encrypt, std::string_view input, std::string_view key,
                                     std::string_view iv) {
    // EVP_CipherInit_ex takes bare pointers and reads 32 and 16 bytes from them, so a shorter key
    // or iv would be read past its end.
    if (key.size() != Crypto::kAesKeyLength || iv.size() != Crypto::kAesBlockLength) return std::nullopt;
    // PKCS#7 adds 1 to 16 bytes, so real ciphertext is at least one block: an empty plaintext
    // gives 16 bytes, a 16-byte one gives 32.
    if (!encrypt && (input.empty() || input.size() % Crypto::kAesBlockLength != 0)) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    // OpenSSL counts in int; keeping one block below INT_MAX leaves room for the padding in the
    // sum of the two written lengths.
    if (!context || input.size() > std::size_t(INT_MAX) - Crypto::kAesBlockLength ||
        EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytesOf(key), bytesOf(iv),
                          encrypt ? 1 : 0) != 1)
        return std::nullopt;
    std::string output(input.size() + Crypto::kAesBlockLength, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0, finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, bytesOf(input), int(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1) {
        // When decrypting, the padding is checked only in the final step, after earlier blocks
        // were already written here in the clear.
        OPENSSL_cleanse(output.data(), output.size());
        return std::nullopt;
    }
    // Encrypting 20 bytes reserves 36, of which the update fills 16 and the final step 16, leaving
    // 32.
    output.resize(std::size_t(written + finalWritten));
    return output;
}

// Key and initialisation vector of a passphrase: bytes 0-31 and 32-47 of its SHA-384 digest.
struct KeyMaterial {
    explicit KeyMaterial(std::string_view passphrase) : digest(Crypto::sha384(passphrase)) {}
    ~KeyMaterial() { OPENSSL_cleanse(digest.data(), digest.size()); }
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;

    // Both views point into digest, so they must not outlive this object; 32 + 16 bytes use up the
    // whole 48-byte digest.
    std::string_view key() const { return std::string_view(digest).substr(0, Crypto::kAesKeyLength); }
    std::string_view iv() const {
        return std::string_view(digest).substr(Crypto::kAesKeyLength, Crypto::kAesBlockLength);
    }

    std::string digest;
};

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The position in the alphabet is the digit's value: 'A' is 0, 'a' 26, '/' 63. '=' is not found,
// so padding before the end is refused.
int base64Digit(char c) {
    std::size_t i = kBase64Alphabet.find(c);
    return i == std::string_view::npos ? -1 : int(i);
}

}  // namespace

std::string Crypto::sha384(std::string_view bytes) {
    std::string digest(kSha384Length, '\0');
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()), &length,
               EVP_sha384(), nullptr);
    return digest;
}

std::optional<std::string> Crypto::aes256CbcEncrypt(std::string_view plain, std::string_view key,
                                                    std::string_view iv) {
    return aes256Cbc(true, plain, key, iv);
}

std::optional<std::string> Crypto::aes256CbcDecrypt(std::string_view cipher, std::string_view key,
                                                    std::string_view iv) {
    return aes256Cbc(false, cipher, key, iv);
}

std::string Crypto::base64Encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Going through uint8_t keeps a negative char from spreading its sign bit over the rest of
        // the group.
        std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (n > 1) group |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        if (n > 2) group |= std::uint8_t(bytes[i + 2]);
        // n bytes fill n + 1 digits and '=' fills the rest: "M" (0x4D) gives digits 19 and 16,
        // hence "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::optional<std::string> Crypto::base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // At most two '=' count as padding; a third stays among the digits and fails there.
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    std::size_t digits = text.size() - padding;
    for (std::size_t i = 0; i < digits; ++i) {
        int digit = base64Digit(text[i]);
        if (digit < 0) return std::nullopt;
        group = (group << 6) | std::uint32_t(digit);
        if (i % 4 == 3) {
            bytes += char(group >> 16);
            bytes += char(group >> 8);
            bytes += char(group);
            group = 0;
        }
    }
    // Two left-over digits carry 12 bits, the low 4 being filler: "TQ==" leaves 1232, and 1232 >>
    // 4 is 77, "M". Three carry 18 bits with 2 of filler.
    if (padding == 2) bytes += char(group >> 4);
    if (padding == 1) {
        bytes += char(group >> 10);
        bytes += char(group >> 2);
    }
    return bytes;
}

std::optional<std::string> Crypto::encryptText(std::string_view text, std::string_view passphrase) {
    KeyMaterial material(passphrase);
    std::optional<std::string> cipher = aes256CbcEncrypt(text, material.key(), material.iv());
    if (!cipher) return std::nullopt;
    return base64Encode(*cipher);
}

std::optional<std::string> Crypto::decryptText(std::string_view sealed, std::string_view passphrase) {
    std::optional<std::string> cipher = base64Decode(sealed);
    if (!cipher) return std::nullopt;
    KeyMaterial material(passphrase);
    std::optional<std::string> plain = aes256CbcDecrypt(*cipher, material.key(), material.iv());
    // A wrong passphrase can by chance leave valid padding, so bytes that are not UTF-8 are
    // refused too.
    if (!plain || !isValidUtf8(*plain)) return std::nullopt;
    return plain;
}

}  // namespace kit
