/*
 * Routes the log's sink into a mutex-guarded vector from construction until the destructor sets an
 * empty sink; readers get a copy taken under the lock.
 */
#include "kit/testing/CapturedLog.h"

#include "kit/base/Log.h"

namespace kit::testing {

CapturedLog::CapturedLog() {
    setLogSink([this](LogLevel, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
}

CapturedLog::~CapturedLog() {
    setLogSink({});
}

std::vector<std::string> CapturedLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void CapturedLog::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace kit::testing
