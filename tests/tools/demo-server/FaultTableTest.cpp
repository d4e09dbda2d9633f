/*
 * Checks, without a server, how a fault mode is parsed and which fault a table picks for a path.
 * Fault::parse() turns a mode into a kind with its number, or into nothing, and FaultTable takes
 * the same modes through set() and setFromArgument() for find() to look up.
 */
#include "FaultTable.h"

#include <gtest/gtest.h>

namespace talvex::demo {
namespace {

TEST(FaultTableTest, ModesParseOrAreRefused) {
    using K = Fault::Kind;
    // "Timeout" is refused because case counts, and "clear" because it is an order to the table,
    // not a fault. NaN needs its own case: every ordering comparison with it is false, so a check
    // for "too small" or "too large" lets it through.
    const std::pair<const char*, std::optional<K>> cases[] = {
        {"status:500", K::Status},  {"status:404", K::Status},   {"delay:2.5", K::Delay},
        {"delay:0", K::Delay},      {"timeout", K::Timeout},     {"empty", K::Empty},
        {"space", K::Space},        {"garbage", K::Garbage},     {"html", K::Html},
        {"truncate", K::Truncate},  {"reset", K::Reset},         {"wrongtypes", K::WrongTypes},
        {"huge", K::Huge},          {"status:99", std::nullopt}, {"status:abc", std::nullopt},
        {"delay:-1", std::nullopt}, {"delay:1e9", std::nullopt}, {"delay:nan", std::nullopt},
        {"clear", std::nullopt},    {"", std::nullopt},          {"Timeout", std::nullopt},
    };
    for (const auto& [mode, kind] : cases) {
        auto fault = Fault::parse(mode);
        EXPECT_EQ(fault.has_value(), kind.has_value()) << mode;
        if (fault && kind) {
            EXPECT_EQ(fault->kind, *kind) << mode;
            EXPECT_EQ(fault->mode, mode);
        }
    }
    EXPECT_EQ(Fault::parse("status:503")->status, 503);
    EXPECT_DOUBLE_EQ(Fault::parse("delay:1.5")->delay, 1.5);
}

TEST(FaultTableTest, ExactPathsWinOverPrefixesAndClearRemoves) {
    FaultTable table;
    EXPECT_TRUE(table.set("thumb/*", "empty"));  // a path without its "/" means the same
    EXPECT_TRUE(table.setFromArgument("/thumb/1*=status:500"));
    EXPECT_TRUE(table.setFromArgument("/thumb/10001.jpg=reset"));
    EXPECT_TRUE(table.set("/wallpapers.php?cate_id=3", "garbage"));  // the query does not count
    EXPECT_FALSE(table.set("/x", "nonsense"));
    EXPECT_FALSE(table.setFromArgument("=empty"));
    EXPECT_FALSE(table.setFromArgument("/x"));

    EXPECT_EQ(table.find("/thumb/10001.jpg")->kind, Fault::Kind::Reset);
    // This path fits both prefixes and gets the fault of the longer one, which was also set later.
    EXPECT_EQ(table.find("/thumb/10002.jpg")->kind, Fault::Kind::Status);
    EXPECT_EQ(table.find("/thumb/20002.jpg")->kind, Fault::Kind::Empty);
    EXPECT_EQ(table.find("/wallpapers.php")->kind, Fault::Kind::Garbage);
    EXPECT_FALSE(table.find("/cates_s.php"));
    // The refused mode above must leave no entry behind.
    EXPECT_FALSE(table.find("/x"));

    EXPECT_TRUE(table.set("/thumb/10001.jpg", "clear"));
    // Clearing removes the exact entry only, so the prefix beneath it applies again.
    EXPECT_EQ(table.find("/thumb/10001.jpg")->kind, Fault::Kind::Status);
    table.clearAll();
    EXPECT_FALSE(table.find("/thumb/10001.jpg"));
}

}  // namespace
}  // namespace talvex::demo
