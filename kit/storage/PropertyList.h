#pragma once

#include "kit/base/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Binary property lists of Values: dictionaries, arrays, strings, integers, reals and booleans,
// each read back as the type it was written as. Shared by the user defaults and keyed archives.
class PropertyList {
  public:
    PropertyList() = delete;

    // The largest binary property list written or read (settings and archives are far smaller);
    // readers of files refuse a larger file before reading it.
    static constexpr std::size_t kMaxDataSize = 32 << 20;

    // Whether the value can be written and read back equal: no null, no binary data, text that is
    // UTF-8 without NUL characters, integers within 64-bit signed range, nesting within the limit.
    static bool canRepresent(const Value& value);
    // The binary property list; none when the value cannot be represented or fromBinaryData would
    // refuse the list (larger than kMaxDataSize, or its shared objects copied at each use too many).
    static std::optional<std::string> binaryData(const Value& value);
    // The Value of a binary property list; none for anything else (garbage, truncated or
    // hostile bytes, more than kMaxDataSize, types other than the six above, text that is not
    // valid UTF-8, objects or text that would grow past a bound once shared ones are copied).
    static std::optional<Value> fromBinaryData(std::string_view bytes);
};

}  // namespace kit
