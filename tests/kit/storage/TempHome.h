/*
 * Helpers for storage tests: a temporary AppHome root, a limit that makes large writes fail, and a
 * listing of a folder's names. The first two act on the whole process.
 */
#pragma once

#include "kit/storage/AppHome.h"
#include "kit/testing/TemporaryFolder.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace kit::test {

// A fresh AppHome root for one test, removed afterwards.
class TempHome {
  public:
    TempHome() { AppHome::setRoot(folder_.path()); }

    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    kit::testing::TemporaryFolder folder_{"talvex-storage"};
};

// Makes writes past `bytes` fail in this process (works for root too, unlike permissions).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Passing the limit raises SIGXFSZ, which ends the process by default; ignored, the write
        // just returns an error.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // The hard limit stays, so the destructor may raise the soft one again.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Restored after the limit, so no write in between meets the deadly default.
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // With ec a missing folder gives an empty set, not an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace kit::test
