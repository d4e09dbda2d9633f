#include "kit/base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace kit {

namespace {

std::atomic<LogLevel> threshold{LogLevel::Warning};

struct Sink {
    std::mutex mutex;
    std::function<void(LogLevel, std::string_view)> function;
};

Sink& sink() {
    static auto* s = new Sink;  // never destroyed: threads may still log while statics die
    return *s;
}

}  // namespace

void setLogLevel(LogLevel level) {
    threshold = level;
}

LogLevel logLevel() {
    return threshold;
}

void setLogSink(std::function<void(LogLevel, std::string_view)> function) {
    std::lock_guard lock(sink().mutex);
    sink().function = std::move(function);
}

void log(LogLevel level, std::string_view line) {
    if (level > threshold) return;
    {
        std::lock_guard lock(sink().mutex);
        if (sink().function) {
            sink().function(level, line);
            return;
        }
    }
    std::string text(line);
    text += '\n';
    // One write call per line: stdio locks the stream for it, so lines of threads do not interleave.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace kit
