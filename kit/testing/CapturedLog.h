#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace kit::testing {

// Collects the lines the log writes while it lives, instead of standard error; standard error is
// back once it has gone, also when a test ends early.
class CapturedLog {
  public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> lines() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace kit::testing
