#pragma once

#include "kit/base/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Binary property lists of Values: dictionaries, arrays, strings, integers, reals and booleans,
// each read back as the type it was written as. Shared by the user defaults and keyed archives.
class PropertyList {
  public:
    PropertyList() = delete;

    // Whether the value can be written and read back equal: no null, no binary data, text that is
    // UTF-8 without NUL characters, integers within 64-bit signed range, nesting within the limit.
    static bool canRepresent(const Value& value);
    // The binary property list; none when the value cannot be represented.
    static std::optional<std::string> binaryData(const Value& value);
    // The Value of a binary property list; none for anything else (garbage, truncated or
    // hostile bytes, types other than the six above, text that is not valid UTF-8).
    static std::optional<Value> fromBinaryData(std::string_view bytes);
};

}  // namespace kit
