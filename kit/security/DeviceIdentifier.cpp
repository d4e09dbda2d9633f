/*
 * Hands out a random hexadecimal identifier, read from the library folder or made and stored
 * there. The answer is cached with the root it belongs to, and one mutex is held for the whole
 * call, so two threads asking first cannot make different identifiers.
 */
#include "kit/security/DeviceIdentifier.h"

#include "kit/base/Text.h"
#include "kit/storage/AppHome.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

namespace kit {
namespace {

constexpr std::size_t kBytes = 20;
constexpr const char* kFileName = "DeviceIdentifier";

bool isWellFormed(std::string_view text) {
    return text.size() == 2 * kBytes && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string makeIdentifier() {
    std::array<unsigned char, kBytes> bytes{};
    // RAND_bytes answers 1 on success; otherwise each byte is the low 8 bits of one random_device
    // draw.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) {
        std::random_device device;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
    }
    return lowerHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::string DeviceIdentifier::value() {
    static std::mutex mutex;
    static std::optional<std::filesystem::path> cachedRoot;
    static std::string cached;
    std::lock_guard lock(mutex);
    std::filesystem::path root = AppHome::root();
    // After AppHome::setRoot the roots differ and the identifier is looked up again in the new
    // home. Before the first call cachedRoot is empty, which equals no path.
    if (cachedRoot == root) return cached;
    std::filesystem::path path = AppHome::library() / kFileName;
    // Anything longer than an identifier is not one.
    std::optional<std::string> stored = AppHome::readStoredFile(path, 2 * kBytes);
    if (stored && isWellFormed(*stored)) {
        cached = *stored;
    } else {
        if (stored) AppHome::setAside(path, "is not a device identifier; a new one is made");
        cached = makeIdentifier();
        // Kept for this run even when the file cannot be written; the caller never waits for the disk.
        AppHome::writeAtomicallyLater(path, cached);
    }
    cachedRoot = root;
    return cached;
}

}  // namespace kit
