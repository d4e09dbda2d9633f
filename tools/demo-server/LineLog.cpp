#include "LineLog.h"

namespace talvex::demo {

LineLog::LineLog(const std::filesystem::path& file) : out_(file, std::ios::app | std::ios::binary) {}

void LineLog::append(const kit::Value& entry) {
    // Bytes that are not UTF-8 (an undecodable escape) become U+FFFD instead of losing the line.
    const std::string line = entry.dump(-1, ' ', false, kit::Value::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    out_ << line;
    out_.flush();
}

}  // namespace talvex::demo
