/*
 * Makes a uniquely named directory and keeps its path; the destructor removes the whole tree
 * unless the path is empty, as after a failed creation or a move.
 */
#include "kit/testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <system_error>

namespace kit::testing {

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in pattern itself.
    if (ec || !::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a temporary folder under " << base;
        return;
    }
    path_ = pattern;
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kit::testing
