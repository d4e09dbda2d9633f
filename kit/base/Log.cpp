#include "kit/base/Log.h"

#include <cstdio>
#include <string>

namespace kit {

void logError(std::string_view line) {
    std::string text(line);
    text += '\n';
    // One write call per line: stdio locks the stream for it, so lines of threads do not interleave.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace kit
