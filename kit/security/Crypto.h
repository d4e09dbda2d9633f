#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Hashing, AES and Base64 on byte strings (std::string holds raw bytes). Decryption and decoding
// answer none instead of returning garbage.
class Crypto {
  public:
    Crypto() = delete;

    static constexpr std::size_t kSha384Length = 48;
    static constexpr std::size_t kAesKeyLength = 32;
    static constexpr std::size_t kAesBlockLength = 16;

    // The 48-byte digest.
    static std::string sha384(std::string_view bytes);

    // AES-256 in CBC mode with PKCS#7 padding; key 32 bytes, iv 16 bytes (none otherwise).
    static std::optional<std::string> aes256CbcEncrypt(std::string_view plain, std::string_view key,
                                                       std::string_view iv);
    // None when the key or iv has the wrong size, the length is not a whole number of blocks or
    // the padding is wrong.
    static std::optional<std::string> aes256CbcDecrypt(std::string_view cipher, std::string_view key,
                                                       std::string_view iv);

    // Standard alphabet with "=" padding, no line breaks.
    static std::string base64Encode(std::string_view bytes);
    // None for characters outside the alphabet, wrong padding or a wrong length.
    static std::optional<std::string> base64Decode(std::string_view text);

    // Seals a text under a passphrase: AES-256-CBC of its UTF-8 bytes with key = bytes 0-31 and
    // iv = bytes 32-47 of SHA-384(passphrase), as Base64.
    static std::optional<std::string> encryptText(std::string_view text, std::string_view passphrase);
    // Opens such a sealed text; none when it does not decode, decrypt or read as UTF-8.
    static std::optional<std::string> decryptText(std::string_view sealed, std::string_view passphrase);
};

}  // namespace kit
