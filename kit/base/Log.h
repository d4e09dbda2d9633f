#pragma once

#include <functional>
#include <string_view>

namespace kit {

// How much a person running the program wants to read: errors always, warnings (a failure someone
// could act on: a save that failed and why, an unreachable address, a stored file that was refused)
// by default, information with --verbose.
enum class LogLevel { Error, Warning, Info };

// Lines above the level are dropped; the default is Warning.
void setLogLevel(LogLevel level);
LogLevel logLevel();

// Writes one line to standard error (the newline is added); lines from several threads never mix.
// Never pass a token, secret, code or sealed text.
void log(LogLevel level, std::string_view line);
inline void logError(std::string_view line) {
    log(LogLevel::Error, line);
}
inline void logWarning(std::string_view line) {
    log(LogLevel::Warning, line);
}
inline void logInfo(std::string_view line) {
    log(LogLevel::Info, line);
}

// Tests read what would have been written; an empty function puts standard error back.
void setLogSink(std::function<void(LogLevel, std::string_view)> sink);

}  // namespace kit
