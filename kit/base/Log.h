#pragma once

#include <string_view>

namespace kit {

// Writes one line to standard error (the newline is added); lines from several threads never mix.
void logError(std::string_view line);

}  // namespace kit
