#pragma once

#include "kit/base/ErrorOr.h"
#include "kit/base/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Archives a Value as the program's own binary property list: dictionaries, arrays, strings,
// integers, reals and booleans are kept apart (1, 1.0 and true read back as what they were).
class KeyedArchive {
  public:
    KeyedArchive() = delete;

    // None when the value holds something an archive cannot keep (null, binary data, text with a
    // NUL character, an integer above 2^63-1) or would not read back (PropertyList::binaryData).
    static std::optional<std::string> archive(const Value& root);
    // None for anything that is not such an archive: garbage, truncated bytes, another root.
    static std::optional<Value> unarchive(std::string_view bytes);

    // Writes the archive atomically (AppHome::writeAtomically); an error leaves any earlier file.
    static ErrorOr<void> archiveToFile(const Value& root, const std::filesystem::path& path);
    // None when the file is missing, larger than PropertyList::kMaxDataSize or unreadable as an
    // archive; a file that is there but cannot be read is set aside (AppHome::setAside).
    static std::optional<Value> unarchiveFromFile(const std::filesystem::path& path);
};

}  // namespace kit
