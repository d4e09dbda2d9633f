#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A time zone read once from the system's zone files (TZif) or a POSIX TZ rule, so that local
// times are worked out without touching the process-wide TZ state (setenv/tzset are not safe
// while other threads read the environment). Immutable and cheap to copy; thread-safe.
class TimeZone {
  public:
    // "UTC" (always available) or a zone file name such as "Asia/Shanghai"; none when unknown.
    static std::optional<TimeZone> named(std::string_view name);
    // The machine's zone: $TZ when set (a zone name or a POSIX rule), else /etc/localtime; UTC
    // when neither can be read.
    static TimeZone system();
    static TimeZone utc();

    const std::string& name() const;
    // Seconds east of UTC in effect at the given instant (seconds since 1970 UTC).
    int offsetAt(std::int64_t utcSeconds) const;
    // The instant at which the zone's clocks show the given local time (seconds since 1970 as if
    // the local time were UTC). A time skipped by a clock change counts with the offset before it.
    std::int64_t utcOfLocal(std::int64_t localSeconds) const;

    struct Data;

  private:
    explicit TimeZone(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;
};

}  // namespace kit
