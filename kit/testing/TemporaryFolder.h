#pragma once

#include <filesystem>
#include <string_view>

namespace kit::testing {

// A fresh, empty folder under the system's temporary directory, removed with everything in it when the
// object goes. An empty path (and a test failure) when none could be made.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(std::string_view prefix = "talvex-test");
    ~TemporaryFolder();
    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&&) = delete;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace kit::testing
