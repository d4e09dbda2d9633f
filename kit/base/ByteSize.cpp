/*
 * Writes the count in bytes first, then replaces that text after each division by 1000, so
 * negative counts stay in bytes.
 */
#include "kit/base/ByteSize.h"

#include "kit/base/Format.h"

namespace kit {

std::string byteSizeText(std::int64_t bytes) {
    std::string text = format("%ld bytes", bytes);
    float value = float(bytes);
    if (bytes > 1000) {
        value /= 1000;
        text = format("%.2f KB", value);
    }
    if (value > 1000) {
        value /= 1000;
        text = format("%.2f MB", value);
    }
    return text;
}

}  // namespace kit
