#pragma once

#include "kit/base/Value.h"

#include <filesystem>
#include <fstream>
#include <mutex>

namespace talvex::demo {

// A file of JSON lines, one per entry, appended whole and flushed at once, so a reader never sees
// half a line. Safe from any thread.
class LineLog {
  public:
    explicit LineLog(const std::filesystem::path& file);

    bool isOpen() const { return out_.is_open(); }
    void append(const kit::Value& entry);

  private:
    std::mutex mutex_;
    std::ofstream out_;
};

}  // namespace talvex::demo
