/*
 * Turns instants, in seconds since 1970 UTC, into local calendar fields and text, and reads such
 * text back. Formatting limits the instant to a fixed range, adds the device time zone's offset
 * and splits the sum into day and time; parsing checks the text strictly and goes the opposite
 * way. The current time is the system clock's unless a fixed one is set, which all threads share
 * under a mutex.
 */
#include "kit/base/Date.h"

#include "kit/base/Calendar.h"
#include "kit/base/DeviceProfile.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace kit {
namespace {

std::mutex nowMutex;
std::optional<double> fixedNow;

// Years 1 to 9999, the range "yyyy" writes; instants beyond it are held at its ends.
constexpr std::int64_t kFirstSecond = -62135596800;
constexpr std::int64_t kLastSecond = 253402300799;

// Floors, so -0.5 belongs to second -1. The limits come before the cast because converting an
// out-of-range double to an integer is undefined; NaN becomes 0.
std::int64_t wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    if (seconds <= static_cast<double>(kFirstSecond)) return kFirstSecond;
    if (seconds >= static_cast<double>(kLastSecond)) return kLastSecond;
    return static_cast<std::int64_t>(std::floor(seconds));
}

struct LocalTime {
    Calendar::Civil date;
    int hour, minute, second;
};

LocalTime localTime(double seconds) {
    std::int64_t t = wholeSeconds(seconds);
    // The offset is looked up at the UTC instant, since a zone's offset can change over the year.
    std::int64_t local = t + DeviceProfile::current().timeZone().offsetAt(t);
    std::int64_t days = Calendar::daysOfSeconds(local);
    // The day number is floored, so this is never negative: local second -1 is day -1, second
    // 86399, or 23:59:59.
    auto inDay = static_cast<int>(local - days * 86400);
    return {Calendar::civilFromDays(days), inDay / 3600, inDay / 60 % 60, inDay % 60};
}

// Exactly `width` digits at text[pos...], advancing pos.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t width) {
    // The subtraction cannot wrap, because pos only moves past characters already found in the
    // text.
    if (text.size() - pos < width) return std::nullopt;
    int n = 0;
    for (std::size_t end = pos + width; pos < end; ++pos) {
        if (text[pos] < '0' || text[pos] > '9') return std::nullopt;
        n = n * 10 + (text[pos] - '0');
    }
    return n;
}

bool literal(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// Reads "yyyy-MM-dd" and, when withTime, " HH:mm:ss"; the whole text must be used.
std::optional<double> parse(std::string_view text, bool withTime) {
    std::size_t pos = 0;
    auto year = digits(text, pos, 4);
    if (!year || !literal(text, pos, '-')) return std::nullopt;
    auto month = digits(text, pos, 2);
    if (!month || !literal(text, pos, '-')) return std::nullopt;
    auto day = digits(text, pos, 2);
    // The month is checked before daysInMonth, which uses it as a table index.
    if (!day || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
        *day > Calendar::daysInMonth(*year, *month))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    if (withTime) {
        if (!literal(text, pos, ' ')) return std::nullopt;
        auto h = digits(text, pos, 2);
        if (!h || !literal(text, pos, ':')) return std::nullopt;
        auto m = digits(text, pos, 2);
        if (!m || !literal(text, pos, ':')) return std::nullopt;
        auto s = digits(text, pos, 2);
        if (!s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
        hour = *h, minute = *m, second = *s;
    }
    // Trailing characters fail the parse, so a day followed by a time is refused when withTime is
    // false.
    if (pos != text.size()) return std::nullopt;
    std::int64_t local =
        Calendar::daysFromCivil(*year, *month, *day) * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<double>(DeviceProfile::current().timeZone().utcOfLocal(local));
}

}  // namespace

double Date::now() {
    {
        // The lock covers only the fixed value; the system clock is read after its release.
        std::lock_guard lock(nowMutex);
        if (fixedNow) return *fixedNow;
    }
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Date::setNowForTesting(std::optional<double> seconds) {
    std::lock_guard lock(nowMutex);
    // An empty optional hands now() back to the system clock.
    fixedNow = seconds;
}

std::string Date::formatDay(double seconds) {
    LocalTime t = localTime(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(t.date.year), t.date.month, t.date.day);
    return buf;
}

std::string Date::formatDateTime(double seconds) {
    LocalTime t = localTime(seconds);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(t.date.year),
                  t.date.month, t.date.day, t.hour, t.minute, t.second);
    return buf;
}

std::optional<double> Date::parseDay(std::string_view text) {
    return parse(text, false);
}

std::optional<double> Date::parseDateTime(std::string_view text) {
    return parse(text, true);
}

Date::CalendarDay Date::calendarDay(double seconds) {
    LocalTime t = localTime(seconds);
    return {static_cast<int>(t.date.year), t.date.month, t.date.day};
}

}  // namespace kit
