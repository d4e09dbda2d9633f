#pragma once

#include <string_view>

namespace kit {

// Compares dotted version numbers part by part as numbers (each part's leading integer), a missing
// part counting as 0, so "1.3" is newer than "1.2.10" and "2.3" equals "2.3.0". Negative when a is
// older than b, 0 when equal, positive when newer.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace kit
