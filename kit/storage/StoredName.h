#pragma once

#include <string_view>

namespace kit {

// A file name that was stored or received (a setting, a server's answer) and is joined to a folder
// before a file is read or deleted.
class StoredName {
  public:
    StoredName() = delete;

    // True when folder / name names an entry directly inside folder: not empty, not ".", no "/",
    // no "..", no NUL.
    static bool staysInFolder(std::string_view name);
};

}  // namespace kit
