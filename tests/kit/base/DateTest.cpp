/*
 * Checks how instants, counted in seconds from 1970 UTC, turn into local text and back, and how
 * time zones are found and read. The Date tests choose their zone through the process-wide device
 * profile, which the fixture puts back afterwards. The TimeZone tests go without the profile: they
 * look zones up by name or set the TZ variable and read the system zone. Several cases need the
 * zone files installed on the machine.
 */
#include "kit/base/Date.h"
#include "kit/base/DeviceProfile.h"
#include "kit/base/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <unistd.h>

namespace kit {
namespace {

class DateTest : public ::testing::Test {
  protected:
    // Runs after a failed assertion too, so neither a zone nor a fixed clock leaks into later
    // tests.
    void TearDown() override {
        DeviceProfile::set(saved_);
        Date::setNowForTesting(std::nullopt);
    }

    // Changes only the zone of the current profile. A failed ASSERT leaves just this helper, so
    // the calling test would go on in the zone set before.
    static void useZone(const char* name) {
        auto zone = TimeZone::named(name);
        ASSERT_TRUE(zone.has_value()) << name;
        DeviceProfile profile = DeviceProfile::current();
        profile.setTimeZone(*zone);
        DeviceProfile::set(profile);
    }

  private:
    // Read when the fixture is built, before a test body can change the profile.
    DeviceProfile saved_ = DeviceProfile::current();
};

TEST_F(DateTest, FormatsInTheProfilesTimeZone) {
    struct Case {
        const char* zone;
        double seconds;
        const char* day;
        const char* dateTime;
        Date::CalendarDay calendar;
    };
    // Fractions go down to the earlier second, before 1970 too: -0.5 reads 23:59:59, not 00:00:00.
    // The New York pair steps from 01:59:59 back to 01:00:00 as daylight time ends, and the Berlin
    // pair jumps from 01:59:59 to 03:00:00 as it begins.
    const Case cases[] = {
        {"UTC", 0, "1970-01-01", "1970-01-01 00:00:00", {1970, 1, 1}},
        {"UTC", -1, "1969-12-31", "1969-12-31 23:59:59", {1969, 12, 31}},
        {"UTC", -0.5, "1969-12-31", "1969-12-31 23:59:59", {1969, 12, 31}},
        {"UTC", 1400000000.9, "2014-05-13", "2014-05-13 16:53:20", {2014, 5, 13}},
        {"UTC", 951782400, "2000-02-29", "2000-02-29 00:00:00", {2000, 2, 29}},
        {"Asia/Shanghai", 0, "1970-01-01", "1970-01-01 08:00:00", {1970, 1, 1}},
        {"Asia/Shanghai", 1400000000, "2014-05-14", "2014-05-14 00:53:20", {2014, 5, 14}},
        {"Asia/Shanghai", 1399996800 - 1, "2014-05-13", "2014-05-13 23:59:59", {2014, 5, 13}},
        {"Asia/Shanghai",
         583689600,
         "1988-07-01",
         "1988-07-01 01:00:00",
         {1988, 7, 1}},  // daylight time then
        {"Asia/Shanghai", 4117996800, "2100-06-30", "2100-06-30 08:00:00", {2100, 6, 30}},
        {"America/New_York", 1400000000, "2014-05-13", "2014-05-13 12:53:20", {2014, 5, 13}},
        {"America/New_York", 1730613599, "2024-11-03", "2024-11-03 01:59:59", {2024, 11, 3}},
        {"America/New_York", 1730613600, "2024-11-03", "2024-11-03 01:00:00", {2024, 11, 3}},
        {"Europe/Berlin", 1711846799, "2024-03-31", "2024-03-31 01:59:59", {2024, 3, 31}},
        {"Europe/Berlin", 1711846800, "2024-03-31", "2024-03-31 03:00:00", {2024, 3, 31}},
        // Beyond the zone file's transitions its closing rule decides, southern hemisphere too.
        {"Europe/Berlin", 4119328800, "2100-07-15", "2100-07-15 12:00:00", {2100, 7, 15}},
        {"America/New_York", 4103715600, "2100-01-15", "2100-01-15 12:00:00", {2100, 1, 15}},
        {"Australia/Sydney", 4103658000, "2100-01-15", "2100-01-15 12:00:00", {2100, 1, 15}},
        {"Australia/Sydney", 4119300000, "2100-07-15", "2100-07-15 12:00:00", {2100, 7, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
        useZone(c.zone);
        EXPECT_EQ(Date::formatDay(c.seconds), c.day);
        EXPECT_EQ(Date::formatDateTime(c.seconds), c.dateTime);
        EXPECT_EQ(Date::calendarDay(c.seconds), c.calendar);
    }
}

TEST_F(DateTest, ParsesInTheProfilesTimeZone) {
    struct Case {
        const char* zone;
        const char* text;
        std::optional<double> seconds;
    };
    // For the skipped New York time, 02:30 with the earlier offset of -5 hours is 07:30 UTC. For
    // the repeated one, 01:30 is taken with the daylight offset of -4 hours, which is 05:30 UTC.
    // Refused texts give an empty optional, so one comparison serves both kinds of case.
    const Case cases[] = {
        {"UTC", "2014-05-13 16:53:20", 1400000000},
        {"Asia/Shanghai", "2014-05-14 00:53:20", 1400000000},
        {"UTC", "1969-12-31 23:59:59", -1},
        {"Europe/Berlin", "2100-07-15 12:00:00", 4119328800},
        {"Australia/Sydney", "2100-01-15 12:00:00", 4103658000},
        {"Australia/Sydney", "2100-07-15 12:00:00", 4119300000},
        // A time skipped by a clock change counts with the offset before it; a repeated one is
        // the first of the two.
        {"America/New_York", "2100-03-14 02:30:00", 4108692600},
        {"America/New_York", "2100-11-07 01:30:00", 4129248600},
        {"America/New_York", "2024-11-03 01:59:59", 1730613599},
        // Not that form or not a real date and time.
        {"UTC", "", std::nullopt},
        {"UTC", "2014-05-13", std::nullopt},
        {"UTC", "2014-05-13 16:53", std::nullopt},
        {"UTC", "2014-05-13 16:53:20 ", std::nullopt},
        {"UTC", " 2014-05-13 16:53:20", std::nullopt},
        {"UTC", "2014-05-13T16:53:20", std::nullopt},
        {"UTC", "2014-5-13 16:53:20", std::nullopt},
        {"UTC", "2014-13-01 00:00:00", std::nullopt},
        {"UTC", "2014-02-29 00:00:00", std::nullopt},
        {"UTC", "2014-04-31 00:00:00", std::nullopt},
        {"UTC", "2014-05-13 24:00:00", std::nullopt},
        {"UTC", "2014-05-13 23:60:00", std::nullopt},
        {"UTC", "2014-05-13 23:59:60", std::nullopt},
        {"UTC", "0000-01-01 00:00:00", std::nullopt},
        {"UTC", "2014-05-13 +6:53:20", std::nullopt},
        {"UTC", "abcd-ef-gh ij:kl:mn", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        useZone(c.zone);
        EXPECT_EQ(Date::parseDateTime(c.text), c.seconds);
    }
}

TEST_F(DateTest, DaysRoundTripInBothZones) {
    for (const char* zone : {"UTC", "Asia/Shanghai"}) {
        SCOPED_TRACE(zone);
        useZone(zone);
        // A leap day, so that the day must be checked against its year; 2023-02-29 is refused
        // below.
        auto day = Date::parseDay("2024-02-29");
        ASSERT_TRUE(day.has_value());
        EXPECT_EQ(Date::formatDateTime(*day), "2024-02-29 00:00:00");
        EXPECT_EQ(Date::calendarDay(*day), (Date::CalendarDay{2024, 2, 29}));
        EXPECT_EQ(Date::parseDateTime(Date::formatDateTime(1400000000)), 1400000000);
        for (const char* bad : {"2023-02-29", "2024-02-29 00:00:00", "20240229", "2024-02-3x"})
            EXPECT_FALSE(Date::parseDay(bad).has_value()) << bad;
    }
    useZone("UTC");
    EXPECT_EQ(Date::parseDay("2024-02-29"), 1709164800);
    useZone("Asia/Shanghai");
    // Midnight in Shanghai comes 8 hours before midnight UTC, so the same day starts 28800 seconds
    // earlier.
    EXPECT_EQ(Date::parseDay("2024-02-29"), 1709164800 - 8 * 3600);
}

// Out-of-range instants stop at the first or last second of years 1 to 9999, which keeps the text
// at its fixed width. Not-a-number reads as the start of 1970.
TEST_F(DateTest, ExtremeInstantsAreHeldToFourDigitYears) {
    useZone("UTC");
    EXPECT_EQ(Date::formatDateTime(-1e300), "0001-01-01 00:00:00");
    EXPECT_EQ(Date::formatDateTime(1e300), "9999-12-31 23:59:59");
    EXPECT_EQ(Date::formatDay(std::numeric_limits<double>::quiet_NaN()), "1970-01-01");
}

TEST_F(DateTest, NowHasATestSeam) {
    Date::setNowForTesting(1400000000);
    EXPECT_EQ(Date::now(), 1400000000);
    // An empty optional brings the real clock back. The check after it needs a machine clock later
    // than November 2023.
    Date::setNowForTesting(std::nullopt);
    EXPECT_GT(Date::now(), 1.7e9);
}

TEST(TimeZone, NamesStayInsideTheZoneFolder) {
    EXPECT_EQ(TimeZone::named("UTC")->offsetAt(1400000000), 0);
    EXPECT_EQ(TimeZone::named("Asia/Shanghai")->name(), "Asia/Shanghai");
    // Covers an empty name, unknown zones, paths that climb out or start at the root, empty path
    // parts, a folder, a file that is no zone, and a trailing newline.
    for (const char* name : {"", "Nowhere/City", "../../etc/passwd", "/etc/localtime", "Asia//Shanghai",
                             "Asia/", "Asia", "zone.tab", "Asia/Shanghai\n"})
        EXPECT_FALSE(TimeZone::named(name).has_value()) << name;
}

// Sets TZ for one test and puts the old value back.
class ScopedTz {
  public:
    explicit ScopedTz(const std::string& value) {
        // The text is copied at once, because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", value.c_str(), 1);
    }
    // An unset TZ is removed again and not set to "", since an empty value means UTC and not the
    // machine's own zone.
    ~ScopedTz() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
    }

  private:
    // Empty when TZ was not set at all, which differs from being set to an empty text.
    std::optional<std::string> old_;
};

TEST(TimeZone, MachineZoneFromTzNamesFilesAndRules) {
    // Summer and winter are those of the northern half: the Sydney-like rule gives 36000 in May
    // and 39600 in January. The instant in 2100 needs the zone's rule for years beyond its listed
    // changes.
    const std::int64_t summer2014 = 1400000000, winter2014 = 1390000000, summer2100 = 4119328800;
    struct Case {
        std::string tz;
        int summer, winter, farSummer;
    };
    // A rule's sign counts westward, so "CST-8" is 8 hours east, or 28800, and "EST5EDT" is -18000
    // in winter. J60 counts days from 1 and leaves out February 29, while a bare 59 counts from 0;
    // both are March 1 in 2014. "AB-1" fails because a zone name needs three letters, and M13
    // because there is no such month.
    const Case cases[] = {
        {"Asia/Shanghai", 28800, 28800, 28800},
        {":Europe/Berlin", 7200, 3600, 7200},
        {"/usr/share/zoneinfo/America/New_York", -14400, -18000, -14400},
        {"CST-8", 28800, 28800, 28800},
        {"<+0530>-5:30", 19800, 19800, 19800},
        {"EST5EDT,M3.2.0,M11.1.0", -14400, -18000, -14400},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 7200, 3600, 7200},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 36000, 39600, 36000},
        {"EST5EDT", -14400, -18000, -14400},  // daylight time without dates: the usual default
        {"XYZ-1XYZD,J60/2,J300/2", 7200, 3600, 7200},
        {"XYZ-1XYZD,59/2,299/2", 7200, 3600, 7200},
        {"", 0, 0, 0},
        {"not a zone", 0, 0, 0},  // unreadable: UTC
        {"/nonexistent/zone", 0, 0, 0},
        {"AB-1", 0, 0, 0},
        {"CET-1CEST,M13.5.0,M10.5.0", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ScopedTz scoped(c.tz);
        // Read after TZ is set, once for each case.
        TimeZone zone = TimeZone::system();
        EXPECT_EQ(zone.offsetAt(summer2014), c.summer);
        EXPECT_EQ(zone.offsetAt(winter2014), c.winter);
        EXPECT_EQ(zone.offsetAt(summer2100), c.farSummer);
    }
}

TEST(TimeZone, DamagedZoneFilesNeverCrash) {
    std::ifstream in("/usr/share/zoneinfo/Europe/Berlin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u);
    // The process number keeps test runs going on at the same time from writing the same file.
    auto path = std::filesystem::temp_directory_path() / ("talvex-zone-" + std::to_string(getpid()));
    // Cuts the file at every 31st byte, from empty upwards, and from 31 bytes on also inverts the
    // middle byte: at length 62 that is byte 31. This damages the header, the tables and the
    // closing rule in turn.
    for (std::size_t length = 0; length <= bytes.size(); length += 31) {
        std::string damaged = bytes.substr(0, length);
        if (length > 30) damaged[length / 2] = static_cast<char>(~damaged[length / 2]);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        ScopedTz scoped(path.string());
        TimeZone zone = TimeZone::system();
        int offset = zone.offsetAt(1400000000);
        // The offset itself may be wrong for a damaged file, but it must stay within bounds. The
        // reverse conversion below only has to return.
        EXPECT_LE(std::abs(offset), 26 * 3600) << length;
        (void)zone.utcOfLocal(1400000000);
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace kit
