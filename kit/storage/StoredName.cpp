/*
 * Judges a name by its text alone, without looking at the disk.
 */
#include "kit/storage/StoredName.h"

namespace kit {

bool StoredName::staysInFolder(std::string_view name) {
    // The ".." search also refuses "a..b".
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace kit
