#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kit {

// The whole content of a small regular file; none when it cannot be read or exceeds maxSize
// bytes (the settings and zone files the base reads before storage exists).
std::optional<std::string> readFile(const std::string& path, std::size_t maxSize);

}  // namespace kit
