/*
 * Opens the file positioned at its end to learn the size, and allocates only once that size is
 * known to fit the limit; then it rewinds and reads exactly that many bytes.
 */
#include "kit/base/ReadFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace kit {

std::optional<std::string> readFile(const std::string& path, std::size_t maxSize) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > maxSize) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

}  // namespace kit
