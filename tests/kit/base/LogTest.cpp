/*
 * Checks which messages reach the log sink at each threshold. The fixture installs a sink that
 * copies each line into a vector, and the tests compare that vector after logging.
 */
#include "kit/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
    kit::LogLevel level;
    std::string text;
    bool operator==(const Line&) const = default;
};

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::setLogSink([this](kit::LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
    }
    // The sink captures this, so it must be taken out before the fixture is destroyed. The level
    // is global too and would otherwise carry over into the next test.
    void TearDown() override {
        kit::setLogSink({});
        kit::setLogLevel(kit::LogLevel::Warning);
    }
    std::vector<Line> lines;
};

TEST_F(LogTest, EachLevelShowsOnlyWhatItAllows) {
    struct Case {
        kit::LogLevel threshold;
        std::vector<kit::LogLevel> shown;
    };
    using L = kit::LogLevel;
    for (const auto& c : {Case{L::Error, {L::Error}}, Case{L::Warning, {L::Error, L::Warning}},
                          Case{L::Info, {L::Error, L::Warning, L::Info}}}) {
        lines.clear();
        kit::setLogLevel(c.threshold);
        kit::logError("e");
        kit::logWarning("w");
        kit::logInfo("i");
        std::vector<L> levels;
        for (const auto& line : lines) levels.push_back(line.level);
        EXPECT_EQ(levels, c.shown) << static_cast<int>(c.threshold);
    }
}

TEST_F(LogTest, TheDefaultShowsWarningsButNotInformation) {
    // No level is set here; the test relies on the starting threshold or on the Warning left by
    // TearDown.
    kit::logWarning("the defaults could not be saved");
    kit::logInfo("started");
    EXPECT_EQ(lines, (std::vector<Line>{{kit::LogLevel::Warning, "the defaults could not be saved"}}));
}

}  // namespace
