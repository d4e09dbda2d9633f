#pragma once

#include <cstdint>
#include <string>

namespace kit {

// A size in bytes as people read it, in decimal units: "999 bytes" up to 1000, then "1.00 KB", and
// "1.00 MB" from a value above 1000 KB (1000001 bytes) on; megabytes are the largest unit.
std::string byteSizeText(std::int64_t bytes);

}  // namespace kit
