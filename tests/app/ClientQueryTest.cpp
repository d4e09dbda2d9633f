/*
 * Checks how an address is joined from a start, a list of prefix and value pairs, and a closing
 * tail. The table builds its addresses while it is initialised, and one loop then compares each
 * with the expected text, or with no address at all.
 */
#include "WallpaperModel/ClientQuery.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

TEST(ClientQuery, EscapesEachValueAsOneComponentBeforeTheTail) {
    struct Case {
        const char* name;
        // Empty when the address is refused as a whole: one value that cannot be escaped drops
        // even the good id=ok in front of it.
        std::optional<std::string> address;
        std::optional<std::string> expected;
    };
    const std::string start = "http://host/a.php?";
    const Case cases[] = {
        {"fixed text only", ClientQuery::address(start, {}, "v=1&r=2"), "http://host/a.php?v=1&r=2"},
        {"values joined, then the tail", ClientQuery::address(start, {{"id=", "7"}, {"&t=", ""}}, "v=1"),
         "http://host/a.php?id=7&t=&v=1"},
        {"separators in a value stay inside it", ClientQuery::address(start, {{"id=", "1&x=2#3 /"}}, "v=1"),
         "http://host/a.php?id=1%26x%3D2%233%20%2F&v=1"},
        {"letters outside ASCII as GB 18030 bytes", ClientQuery::address(start, {{"key=", "壁纸"}}, "v=1"),
         "http://host/a.php?key=%B1%DA%D6%BD&v=1"},
        {"the tail is appended as it is", ClientQuery::address(start, {{"", "a"}}, "n=蓝&x"),
         "http://host/a.php?a&n=蓝&x"},
        {"a value that cannot be escaped", ClientQuery::address(start, {{"id=", "ok"}, {"&w=", "😀"}}, "v=1"),
         std::nullopt},
        {"invalid UTF-8", ClientQuery::address(start, {{"id=", "\xff"}}, "v=1"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.address, c.expected);
    }
}

}  // namespace
}  // namespace talvex
