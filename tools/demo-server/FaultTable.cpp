/*
 * Parses the text form of faults and keeps one fault per path, exact or ending in "*". Paths are
 * normalised when a fault is set, and find() relies on that form. A mutex guards the table, since
 * faults can be changed while requests look them up.
 */
#include "FaultTable.h"

#include <charconv>
#include <cmath>

namespace talvex::demo {

namespace {

constexpr double kLongestDelay = 120;

std::string normalisedPath(std::string path) {
    if (const auto q = path.find('?'); q != std::string::npos) path.erase(q);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

template <typename T>
std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "503x" is refused.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Fault> Fault::parse(std::string_view mode) {
    using K = Kind;
    if (mode.starts_with("status:")) {
        auto status = number<int>(mode.substr(7));
        if (!status || *status < 100 || *status > 599) return std::nullopt;
        return Fault{K::Status, *status, 0, std::string(mode)};
    }
    if (mode.starts_with("delay:")) {
        auto seconds = number<double>(mode.substr(6));
        // from_chars also reads "nan", which would slip past both comparisons, hence the isfinite
        // test.
        if (!seconds || !std::isfinite(*seconds) || *seconds < 0 || *seconds > kLongestDelay)
            return std::nullopt;
        return Fault{K::Delay, 0, *seconds, std::string(mode)};
    }
    static const std::map<std::string_view, K> plain = {
        {"timeout", K::Timeout}, {"empty", K::Empty},
        {"space", K::Space},     {"garbage", K::Garbage},
        {"html", K::Html},       {"truncate", K::Truncate},
        {"reset", K::Reset},     {"wrongtypes", K::WrongTypes},
        {"huge", K::Huge},
    };
    auto it = plain.find(mode);
    if (it == plain.end()) return std::nullopt;
    return Fault{it->second, 0, 0, std::string(mode)};
}

bool FaultTable::set(std::string path, std::string_view mode) {
    path = normalisedPath(std::move(path));
    std::lock_guard lock(mutex_);
    if (mode == "clear") {
        // Succeeds even when the path had no fault.
        faults_.erase(path);
        return true;
    }
    auto fault = Fault::parse(mode);
    // An unknown mode leaves an earlier fault on the path in place.
    if (!fault) return false;
    faults_[path] = *fault;
    return true;
}

bool FaultTable::setFromArgument(std::string_view argument) {
    // Splits at the first equals sign: "/date.php=delay:2" sets a delay of 2 seconds on /date.php.
    const auto eq = argument.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    return set(std::string(argument.substr(0, eq)), argument.substr(eq + 1));
}

void FaultTable::clearAll() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// An exact path beats any pattern. Returns a copy, which stays valid after the lock is released.
std::optional<Fault> FaultTable::find(const std::string& path) const {
    std::lock_guard lock(mutex_);
    if (auto it = faults_.find(path); it != faults_.end()) return it->second;
    std::optional<Fault> best;
    std::size_t bestLength = 0;
    for (const auto& [pattern, fault] : faults_) {
        if (pattern.back() != '*') continue;
        const std::string_view prefix(pattern.data(), pattern.size() - 1);
        if (path.starts_with(prefix) && (!best || prefix.size() > bestLength)) {
            best = fault;
            bestLength = prefix.size();
        }
    }
    return best;
}

}  // namespace talvex::demo
