#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Wall-clock dates as seconds since 1970-01-01 00:00 UTC. Calendar work uses the device
// profile's time zone (DeviceProfile::current().timeZone()).
class Date {
  public:
    // The current wall-clock time; tests fix it with setNowForTesting (none goes back to real time).
    static double now();
    static void setNowForTesting(std::optional<double> seconds);

    // "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" in the profile's time zone.
    static std::string formatDay(double seconds);
    static std::string formatDateTime(double seconds);
    // The reverse; none unless the whole text is exactly that form with a real date and time.
    static std::optional<double> parseDay(std::string_view text);
    static std::optional<double> parseDateTime(std::string_view text);

    struct CalendarDay {
        int year = 0, month = 0, day = 0;
        bool operator==(const CalendarDay&) const = default;
    };
    // The calendar day of an instant in the profile's time zone.
    static CalendarDay calendarDay(double seconds);
};

}  // namespace kit
