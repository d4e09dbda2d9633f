/*
 * Checks the query helpers on literal inputs: cutting the raw query out of an address, taking
 * single values from it, and decoding percent escapes, read as GB 18030 by decodedQuery and as
 * UTF-8 by percentDecoded.
 */
#include "QueryText.h"

#include <gtest/gtest.h>

namespace talvex::demo {
namespace {

// The word ends where "&v=" begins and not at the first "&", so "a&b=c" comes back whole; without
// a tail it runs to the end.
TEST(QueryTextTest, SearchWordRunsUpToTheClientQueryTail) {
    const std::pair<std::string, std::string> cases[] = {
        {"word=%D0%C7%BF%D5&v=2.3.0&dv=7", "%D0%C7%BF%D5"},
        {"word=a&b=c&v=2.3.0&dv=7", "a&b=c"},  // "&" and "=" in a word arrive unescaped
        {"word=plain", "plain"},
        {"word=&v=1", ""},
        {"x=1&word=w&v=1", "w"},
        {"v=1", ""},
    };
    for (const auto& [query, word] : cases) EXPECT_EQ(searchWord(query), word) << query;
}

TEST(QueryTextTest, QueriesAreReadRawAndDecodedFromGb18030) {
    EXPECT_EQ(rawQuery("/a.gif?x=1&y=%BA%C3#frag"), "x=1&y=%BA%C3");
    EXPECT_EQ(rawQuery("/a.gif"), "");
    const kit::Value decoded =
        decodedQuery("reason=%BA%C3&message=a%20b&dr=640*1136&flag&reason=again&bad=%ZZ");
    EXPECT_EQ(kit::text(decoded, "reason"), "好");  // the first of a repeated key
    EXPECT_EQ(kit::text(decoded, "message"), "a b");
    EXPECT_EQ(kit::text(decoded, "dr"), "640*1136");
    EXPECT_EQ(kit::text(decoded, "flag"), "");
    EXPECT_EQ(kit::text(decoded, "bad"), "%ZZ");  // kept as sent when it does not decode
    EXPECT_EQ(queryValue("a=1&b=2&b=3", "b"), "2");
    EXPECT_EQ(queryValue("a=1", "b"), std::nullopt);
}

TEST(QueryTextTest, FormFieldsAndTimestamps) {
    // With true a "+" becomes a blank while "%2B" stays a plus; the lone "%" at the end is kept.
    EXPECT_EQ(percentDecoded("a+b%2Bc%E5%A5%BD%", true), "a b+c好%");
    EXPECT_EQ(percentDecoded("a+b", false), "a+b");
    EXPECT_EQ(percentEncoded("a b/好~"), "a%20b%2F%E5%A5%BD~");
    EXPECT_EQ(timestampText(std::chrono::system_clock::time_point(std::chrono::milliseconds(1765432100123))),
              "2025-12-11T05:48:20.123Z");
}

}  // namespace
}  // namespace talvex::demo
