#include "kit/security/DeviceToken.h"

#include "kit/base/Text.h"
#include "kit/storage/AppHome.h"

#include <openssl/rand.h>

#include <algorithm>
#include <optional>
#include <random>

namespace kit {
namespace {

constexpr const char* kFileName = "DeviceToken";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of a stored token: exactly 64 lower-case hexadecimal digits.
std::optional<std::string> storedBytes(const std::string& text) {
    if (text.size() != 2 * DeviceToken::kLength) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += char(high * 16 + low);
    }
    return bytes;
}

std::string newToken() {
    std::string bytes(DeviceToken::kLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1) {
        std::random_device device;
        for (char& b : bytes) b = static_cast<char>(device());
    }
    return bytes;
}

}  // namespace

std::string DeviceToken::value() {
    const auto path = AppHome::library() / kFileName;
    // Anything longer than a token is not one.
    if (auto stored = AppHome::readStoredFile(path, 2 * DeviceToken::kLength)) {
        if (auto bytes = storedBytes(*stored)) return *bytes;
        AppHome::setAside(path, "is not a device token; a new one is made");
    }
    std::string token = newToken();
    // Kept for this run even when the file cannot be written; the main thread never waits for the disk.
    AppHome::writeAtomicallyLater(path, lowerHex(token), 0600);
    return token;
}

}  // namespace kit
