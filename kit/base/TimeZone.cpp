/*
 * Works out a zone's offset from UTC from a table of transitions in a TZif file, from a POSIX
 * rule, or from both, with the rule taking over where the table ends. named and system choose the
 * source, and parseTzif or RuleParser turns it into a Data object, which is complete before it is
 * shared as const. offsetAt is the one lookup on that data, and utcOfLocal inverts it by trying at
 * most two offsets.
 */
#include "kit/base/TimeZone.h"

#include "kit/base/Calendar.h"
#include "kit/base/ReadFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kit {

namespace {

// Ends in "/" because the zone name is appended directly.
constexpr const char* kZoneDirectory = "/usr/share/zoneinfo/";
constexpr std::size_t kMaxZoneFileSize = 1 << 20;

// A POSIX TZ rule ("CST-8", "CET-1CEST,M3.5.0,M10.5.0/3"): standard offset, and optionally a
// daylight-saving offset with the dates it starts and ends.
struct Rule {
    struct Date {
        enum class Kind { Julian, ZeroBased, MonthWeekDay } kind = Kind::MonthWeekDay;
        // In MonthWeekDay, day is the weekday with 0 for Sunday, and week 5 means the last such
        // weekday of the month.
        int day = 0, month = 0, week = 0;  // Julian/ZeroBased: day; MonthWeekDay: all three
        int time = 7200;                   // seconds after local midnight
    };
    int standardOffset = 0;  // seconds east of UTC
    bool hasDaylight = false;
    // The full offset east of UTC, not the difference from standard time.
    int daylightOffset = 0;
    // Read only when hasDaylight is set.
    Date start, end;
};

}  // namespace

// The two vectors run in parallel: transitionOffsets[i] belongs to transitions[i], so they must
// keep the same length.
struct TimeZone::Data {
    std::string name;
    std::vector<std::int64_t> transitions;  // ascending instants
    std::vector<int> transitionOffsets;     // offset in effect from each transition on
    int initialOffset = 0;                  // before the first transition
    std::optional<Rule> rule;               // after the last transition (or always, without any)
};

namespace {

// --- POSIX TZ rules ---------------------------------------------------------------------------

class RuleParser {
  public:
    explicit RuleParser(std::string_view text) : s_(text) {}

    // Reads name, offset, then optionally a second name, its offset and two dates. Text left over
    // at the end makes the whole rule invalid.
    std::optional<Rule> parse() {
        Rule rule;
        if (!name()) return std::nullopt;
        auto standard = offset(24);
        if (!standard) return std::nullopt;
        // POSIX counts offsets west of Greenwich as positive, so the sign is turned: "CST-8"
        // parses as -28800 and is stored as 28800.
        rule.standardOffset = -*standard;
        if (atEnd()) return rule;
        if (!name()) return std::nullopt;
        rule.hasDaylight = true;
        // Without an offset of its own, daylight time is one hour ahead of standard: "CET-1CEST"
        // gives 3600 and 7200.
        rule.daylightOffset = rule.standardOffset + 3600;
        if (!atEnd() && peek() != ',') {
            auto daylight = offset(24);
            if (!daylight) return std::nullopt;
            rule.daylightOffset = -*daylight;
        }
        // The initialisers below follow the member order kind, day, month, week, time. They stand
        // for M3.2.0 and M11.1.0 at 02:00, the second Sunday of March and the first of November.
        if (atEnd()) {
            // No dates given: the customary default of the C library.
            rule.start = {Rule::Date::Kind::MonthWeekDay, 0, 3, 2, 7200};
            rule.end = {Rule::Date::Kind::MonthWeekDay, 0, 11, 1, 7200};
            return rule;
        }
        if (!take(',')) return std::nullopt;
        auto start = date();
        if (!start || !take(',')) return std::nullopt;
        auto end = date();
        if (!end || !atEnd()) return std::nullopt;
        rule.start = *start;
        rule.end = *end;
        return rule;
    }

  private:
    bool atEnd() const { return i_ >= s_.size(); }
    // The '\0' given at the end is neither a letter nor a digit, so the scanning loops stop there
    // without a bounds check of their own.
    char peek() const { return atEnd() ? '\0' : s_[i_]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    static bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Checks the zone abbreviation and discards it. The quoted form, such as "<+08>", must be at
    // least 5 long with its brackets, which leaves the same minimum of 3 as the plain form.
    bool name() {
        std::size_t begin = i_;
        if (take('<')) {
            while (!atEnd() && peek() != '>') ++i_;
            return take('>') && i_ - begin >= 5;
        }
        while (isAlpha(peek())) ++i_;
        return i_ - begin >= 3;
    }

    std::optional<int> number(int max) {
        if (!isDigit(peek())) return std::nullopt;
        int n = 0;
        while (isDigit(peek())) {
            n = n * 10 + (s_[i_++] - '0');
            // Tested after each digit, so a long run of digits is refused before n can overflow.
            if (n > max) return std::nullopt;
        }
        return n;
    }

    // [+-]hh[:mm[:ss]] in seconds.
    std::optional<int> offset(int maxHours) {
        // The comma expression consumes an optional "+" and yields 1 whether or not there was one.
        int sign = take('-') ? -1 : (take('+'), 1);
        auto hours = number(maxHours);
        if (!hours) return std::nullopt;
        int seconds = *hours * 3600;
        // Minutes first, then seconds, each only after a colon: "5:30" gives 18000 + 1800 = 19800.
        for (int unit : {60, 1}) {
            if (!take(':')) break;
            auto part = number(59);
            if (!part) return std::nullopt;
            seconds += *part * unit;
        }
        return sign * seconds;
    }

    std::optional<Rule::Date> date() {
        Rule::Date d;
        if (take('J')) {
            auto day = number(365);
            if (!day || *day < 1) return std::nullopt;
            d.kind = Rule::Date::Kind::Julian, d.day = *day;
        } else if (take('M')) {
            auto month = number(12);
            if (!month || *month < 1 || !take('.')) return std::nullopt;
            auto week = number(5);
            if (!week || *week < 1 || !take('.')) return std::nullopt;
            auto day = number(6);
            if (!day) return std::nullopt;
            d.kind = Rule::Date::Kind::MonthWeekDay, d.month = *month, d.week = *week, d.day = *day;
        } else {
            auto day = number(365);
            if (!day) return std::nullopt;
            d.kind = Rule::Date::Kind::ZeroBased, d.day = *day;
        }
        if (take('/')) {
            // A signed time of up to 167 hours lets the change fall days before or after the named
            // date. Without "/", the default of 02:00 stays.
            auto time = offset(167);
            if (!time) return std::nullopt;
            d.time = *time;
        }
        return d;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// Local seconds (as if UTC) at which a rule date falls in the given year.
std::int64_t localSecondsOf(const Rule::Date& d, std::int64_t year) {
    std::int64_t days = Calendar::daysFromCivil(year, 1, 1);
    switch (d.kind) {
        case Rule::Date::Kind::Julian:
            // This form does not count 29 February, so day 60 is 1 March in every year; in a leap
            // year one day is added from there on.
            days += d.day - 1 + (Calendar::isLeapYear(year) && d.day >= 60 ? 1 : 0);
            break;
        case Rule::Date::Kind::ZeroBased:
            // Counts from 0 and includes 29 February, so day 59 is that date in a leap year and 1
            // March otherwise.
            days += d.day;
            break;
        case Rule::Date::Kind::MonthWeekDay: {
            std::int64_t first = Calendar::daysFromCivil(year, d.month, 1);
            // Finds the first such weekday, adds whole weeks, then steps back if that passes the
            // month's end. M10.5.0 in 2024: 1 October is a Tuesday (2), so the first Sunday is the
            // 6th; four weeks on is 34, and one step back gives the 27th. Calendar::weekday must
            // therefore count from Sunday as 0.
            int dayOfMonth = 1 + (d.day - Calendar::weekday(first) + 7) % 7 + (d.week - 1) * 7;
            while (dayOfMonth > Calendar::daysInMonth(year, d.month)) dayOfMonth -= 7;
            days = first + dayOfMonth - 1;
            break;
        }
    }
    return days * 86400 + d.time;
}

int ruleOffsetAt(const Rule& rule, std::int64_t t) {
    if (!rule.hasDaylight) return rule.standardOffset;
    // The year is that of the local standard-time date, since the rule's dates are local ones.
    std::int64_t year = Calendar::civilFromDays(Calendar::daysOfSeconds(t + rule.standardOffset)).year;
    // The change to daylight time happens at a standard-time clock reading, the change back at a
    // daylight-time one.
    std::int64_t start = localSecondsOf(rule.start, year) - rule.standardOffset;
    // For "CET-1CEST,M3.5.0,M10.5.0/3" the start is 02:00 less one hour and the end 03:00 less
    // two, so both changes fall at 01:00 UTC.
    std::int64_t end = localSecondsOf(rule.end, year) - rule.daylightOffset;
    // South of the equator daylight time spans the new year and start comes after end; it then
    // applies everywhere except from end up to start.
    bool daylight = start < end ? (t >= start && t < end) : !(t >= end && t < start);
    return daylight ? rule.daylightOffset : rule.standardOffset;
}

// --- TZif files -------------------------------------------------------------------------------

class Reader {
  public:
    explicit Reader(std::string_view bytes) : b_(bytes) {}
    // The subtraction relies on i_ not having passed the end, so call this before each skip or
    // group of reads.
    bool has(std::size_t n) const { return b_.size() - i_ >= n; }
    // Reads a big-endian number without a bounds check. Four-byte values are sign-extended through
    // int32_t, while single bytes stay in 0 to 255 and can serve as indexes.
    std::int64_t integer(int size) {
        std::uint64_t v = 0;
        for (int k = 0; k < size; ++k) v = v << 8 | static_cast<unsigned char>(b_[i_++]);
        if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return static_cast<std::int64_t>(v);
    }
    void skip(std::size_t n) { i_ += n; }
    std::string_view rest() const { return b_.substr(i_); }

  private:
    std::string_view b_;
    std::size_t i_ = 0;
};

struct Counts {
    std::size_t isUt, isStd, leap, time, type, chars;
};

// The header is 44 bytes: the 4-byte mark, the version, 15 reserved bytes and six 4-byte counts.
// The loop must name the fields in their file order.
std::optional<Counts> header(Reader& r, char& version) {
    if (!r.has(44) || r.rest().substr(0, 4) != "TZif") return std::nullopt;
    version = r.rest()[4];
    r.skip(20);
    Counts c{};
    for (std::size_t* field : {&c.isUt, &c.isStd, &c.leap, &c.time, &c.type, &c.chars}) {
        // Bounding the counts keeps the sums in blockSize small and limits what parseTzif
        // allocates.
        std::int64_t n = r.integer(4);
        if (n < 0 || n > 100000) return std::nullopt;
        *field = static_cast<std::size_t>(n);
    }
    // parseTzif takes typeOffsets[0] as the initial offset, so there must be at least one type.
    if (c.type == 0) return std::nullopt;
    return c;
}

// Each transition takes a time and a one-byte type index, each type 6 bytes, each leap second a
// time and 4 bytes. With 2 transitions, 3 types and 12 characters, 4-byte times give 8 + 2 + 18 +
// 12 = 40.
std::size_t blockSize(const Counts& c, int timeSize) {
    return c.time * timeSize + c.time + c.type * 6 + c.chars + c.leap * (timeSize + 4) + c.isStd + c.isUt;
}

std::optional<TimeZone::Data> parseTzif(std::string_view bytes, std::string name) {
    Reader r(bytes);
    char version = 0;
    auto counts = header(r, version);
    if (!counts) return std::nullopt;
    int timeSize = 4;
    if (version >= '2') {
        // Skip the 32-bit block for the 64-bit one that follows it.
        if (!r.has(blockSize(*counts, 4))) return std::nullopt;
        // Must come before the second header call, which replaces the counts this skip depends on.
        r.skip(blockSize(*counts, 4));
        counts = header(r, version);
        if (!counts) return std::nullopt;
        timeSize = 8;
    }
    // This one check covers all the reads and skips of the block below.
    if (!r.has(blockSize(*counts, timeSize))) return std::nullopt;

    TimeZone::Data data;
    data.name = std::move(name);
    std::vector<std::int64_t> times(counts->time);
    for (auto& t : times) t = r.integer(timeSize);
    std::vector<std::size_t> typeIndex(counts->time);
    for (auto& t : typeIndex) {
        t = static_cast<std::size_t>(r.integer(1));
        if (t >= counts->type) return std::nullopt;
    }
    std::vector<int> typeOffsets(counts->type);
    for (auto& offset : typeOffsets) {
        std::int64_t utOffset = r.integer(4);
        // The file format's bounds: a day and a few hours either way.
        if (utOffset < -89999 || utOffset > 93599) return std::nullopt;
        offset = static_cast<int>(utOffset);
        // Passes over the daylight flag and the abbreviation index, which are not used.
        r.skip(2);
    }
    // Skips what remains of the block after the times, indexes and types, so that the reader
    // stands at the footer.
    r.skip(blockSize(*counts, timeSize) - counts->time * (timeSize + 1) - counts->type * 6);
    // offsetAt runs a binary search over these times, which needs them in order.
    if (!std::is_sorted(times.begin(), times.end())) return std::nullopt;

    data.transitions = std::move(times);
    for (std::size_t index : typeIndex) data.transitionOffsets.push_back(typeOffsets[index]);
    data.initialOffset = typeOffsets[0];

    if (timeSize == 8) {
        std::string_view footer = r.rest();
        if (footer.size() >= 2 && footer[0] == '\n') {
            // Takes the text between the two newlines: in "\nCST-8\n" the second is at 6, so 5
            // characters are kept. If it does not parse, rule stays empty and the last
            // transition's offset carries on.
            footer = footer.substr(1, footer.find('\n', 1) - 1);
            if (!footer.empty()) data.rule = RuleParser(footer).parse();
        }
    }
    return data;
}

// A zone name: segments of letters, digits, "_", "+" and "-" joined by "/" (so it never leaves
// the zone folder).
bool isZoneName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    std::size_t segmentLength = 0;
    for (char c : name) {
        if (c == '/') {
            // Refuses a leading or doubled "/"; the final return refuses a trailing one. "." is
            // not an allowed character, so ".." cannot occur either.
            if (segmentLength == 0) return false;
            segmentLength = 0;
            continue;
        }
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '+' || c == '-';
        if (!allowed) return false;
        ++segmentLength;
    }
    return segmentLength > 0;
}

// With no transitions and no rule, offsetAt falls through to the initial offset of 0. One instance
// is shared by every UTC zone.
std::shared_ptr<const TimeZone::Data> utcData() {
    static const auto data = [] {
        auto d = std::make_shared<TimeZone::Data>();
        d->name = "UTC";
        return d;
    }();
    return data;
}

std::optional<TimeZone::Data> fromFile(const std::string& path, std::string name) {
    auto bytes = readFile(path, kMaxZoneFileSize);
    if (!bytes) return std::nullopt;
    return parseTzif(*bytes, std::move(name));
}

// The zone name of the machine's /etc/localtime, from the link's target or /etc/timezone.
std::string localZoneName() {
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/etc/localtime", ec).string();
    // 9 is the length of "zoneinfo/": a target of /usr/share/zoneinfo/Europe/Berlin gives
    // "Europe/Berlin". The name is only a label here, as system reads the data from /etc/localtime
    // itself.
    if (auto at = target.find("zoneinfo/"); !ec && at != std::string::npos) return target.substr(at + 9);
    if (auto text = readFile("/etc/timezone", 256)) {
        std::string name = text->substr(0, text->find('\n'));
        if (isZoneName(name)) return name;
    }
    return "localtime";
}

}  // namespace

std::optional<TimeZone> TimeZone::named(std::string_view name) {
    if (name == "UTC") return utc();
    if (!isZoneName(name)) return std::nullopt;
    auto data = fromFile(std::string(kZoneDirectory) + std::string(name), std::string(name));
    if (!data) return std::nullopt;
    return TimeZone(std::make_shared<const Data>(std::move(*data)));
}

TimeZone TimeZone::utc() {
    return TimeZone(utcData());
}

// /etc/localtime is consulted only when TZ is unset; a TZ that is set but cannot be understood
// gives UTC. A zone file is tried before a rule, so a value such as "EST5EDT", which fits both,
// uses the file if there is one.
TimeZone TimeZone::system() {
    const char* tz = std::getenv("TZ");
    if (tz && !*tz) return utc();  // as the C library reads an empty TZ
    if (tz) {
        std::string_view spec(tz);
        if (spec[0] == ':') spec.remove_prefix(1);
        if (!spec.empty() && spec[0] == '/') {
            if (auto data = fromFile(std::string(spec), std::string(spec)))
                return TimeZone(std::make_shared<const Data>(std::move(*data)));
        } else if (auto zone = named(spec)) {
            return *zone;
        } else if (auto rule = RuleParser(spec).parse()) {
            // Without transitions, offsetAt applies the rule to every instant.
            Data data;
            data.name = spec;
            data.rule = rule;
            return TimeZone(std::make_shared<const Data>(std::move(data)));
        }
        return utc();
    }
    if (auto data = fromFile("/etc/localtime", localZoneName()))
        return TimeZone(std::make_shared<const Data>(std::move(*data)));
    return utc();
}

const std::string& TimeZone::name() const {
    return data_->name;
}

int TimeZone::offsetAt(std::int64_t utcSeconds) const {
    const Data& d = *data_;
    if (d.transitions.empty() || utcSeconds < d.transitions.front())
        return d.transitions.empty() && d.rule ? ruleOffsetAt(*d.rule, utcSeconds) : d.initialOffset;
    // From the last transition on, the rule decides; without one, the search below ends on the
    // last table entry.
    if (utcSeconds >= d.transitions.back() && d.rule) return ruleOffsetAt(*d.rule, utcSeconds);
    auto after = std::upper_bound(d.transitions.begin(), d.transitions.end(), utcSeconds);
    // upper_bound finds the first transition strictly later, so the entry before it is in effect
    // and a transition's own instant already has the new offset. The test against front() above
    // ensures there is such an entry.
    return d.transitionOffsets[static_cast<std::size_t>(after - d.transitions.begin()) - 1];
}

std::int64_t TimeZone::utcOfLocal(std::int64_t localSeconds) const {
    // Offsets never exceed a day, so the offset in effect a day earlier is the one before any
    // change near this local time; try it and the one in effect at that guess.
    int before = offsetAt(localSeconds - 86400);
    // With CET changing to CEST at 01:00 UTC, the skipped 02:30 gives a guess of 01:30 UTC, where
    // the offset is already 7200. The second try, 00:30 UTC, has 3600 and does not agree, so the
    // guess is kept and clocks show 03:30. In autumn the repeated 02:30 gives 00:30 UTC, the
    // earlier of its two instants.
    std::int64_t guess = localSeconds - before;
    int at = offsetAt(guess);
    if (at == before) return guess;
    std::int64_t second = localSeconds - at;
    return offsetAt(second) == at ? second : guess;
}

}  // namespace kit
