/*
 * Checks that values survive the trip through KeyedArchive and PropertyList, and that whatever
 * cannot be kept or read gives an empty result. An archive is a binary property list whose top
 * dictionary holds $archiver, $version and $root. Values the writer accepts are archived and read
 * back; bytes it would never make come from the builders in HandMadePlist.h. Writer and reader
 * must agree on their limits, so tests probe both sides. The file tests build a TempHome first,
 * because the path from AppHome::documents() depends on the root it sets.
 */
#include "kit/storage/KeyedArchive.h"

#include "kit/storage/AppHome.h"
#include "kit/storage/PropertyList.h"

#include "HandMadePlist.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

namespace kit {
namespace {

using test::arrayOf;
using test::ascii;
using test::bplist;
using test::dictionaryOf;
using test::ref;
using test::TempHome;

// Equal including the kind of each number: Value's own == takes 1 and 1.0 as equal.
void expectSame(const Value& a, const Value& b) {
    // Parsing JSON stores 1 as unsigned while Value(1) is signed, so both count as one integer
    // kind here. Integer and real stay different kinds.
    ASSERT_EQ(a.type() == Value::value_t::number_unsigned ? Value::value_t::number_integer : a.type(),
              b.type() == Value::value_t::number_unsigned ? Value::value_t::number_integer : b.type())
        << a.dump() << " vs " << b.dump();
    EXPECT_EQ(a.dump(), b.dump());
    // A failed EXPECT does not return, so the size check keeps j from running past the end of b.
    if (a.is_structured() && a.size() == b.size()) {
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (a.is_object()) {
                EXPECT_EQ(i.key(), j.key());
            }
            expectSame(*i, *j);
        }
    }
}

Value snapshotLike() {
    return Value::parse(R"({
        "listPageindex": "3", "myListType": 1, "scrollviewPosition": 1250.5, "isEndPage": false,
        "listShowName": "壁纸 😀", "smallPicurlArray": ["http://a/1.jpg", "http://a/2.jpg"],
        "firstImageArray": [], "bannerID": {}, "nested": [[1, [2.0, [true, "x"]]], {"k": {"k": -7}}]
    })");
}

TEST(KeyedArchive, RoundTripKeepsEveryTypeApart) {
    // The largest signed integer appears as signed and as unsigned, since both fit the same range.
    // The array of 1, 1.0, true and "1" catches a writer that merges equal values and loses their
    // kinds.
    const Value cases[] = {
        Value(1),
        Value(1.0),
        Value(true),
        Value(false),
        Value(0),
        Value(-1),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(std::uint64_t(std::numeric_limits<std::int64_t>::max())),
        Value(-0.25),
        Value(1e300),
        Value(""),
        Value("1"),
        Value("true"),
        Value("é 蓝天 😀 \t\n"),
        Value::array(),
        Value::object(),
        Value::array({1, 1.0, true, "1"}),
        Value::object({{"int", 1}, {"real", 1.0}, {"bool", true}, {"", "empty key"}, {"蓝", "天"}}),
        snapshotLike(),
    };
    for (const Value& value : cases) {
        SCOPED_TRACE(value.dump());
        std::optional<std::string> bytes = KeyedArchive::archive(value);
        ASSERT_TRUE(bytes);
        std::optional<Value> back = KeyedArchive::unarchive(*bytes);
        ASSERT_TRUE(back);
        expectSame(*back, value);
    }
}

TEST(KeyedArchive, RefusesWhatItCannotKeep) {
    Value deep = Value::array();
    for (int i = 0; i < 600; ++i) deep = Value::array({deep});
    // Null is refused at any depth shown, as are raw bytes, a NUL or broken UTF-8 in a text or
    // key, and 9223372036854775808, one more than a signed 64-bit integer holds. The explicit
    // lengths keep the bytes after a NUL in the literals.
    const Value cases[] = {
        Value(),
        Value::array({1, nullptr}),
        Value::object({{"a", Value::object({{"b", nullptr}})}}),
        Value::binary({1, 2, 3}),
        Value(std::string("a\0b", 3)),
        Value::object({{std::string("k\0", 2), 1}}),
        Value("\xff\xfe"),
        Value::object({{"\xc3", 1}}),
        Value(std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1),
        deep,
    };
    for (const Value& value : cases) {
        // The default dump throws on text that is not UTF-8, which some cases hold on purpose.
        SCOPED_TRACE(value.dump(-1, ' ', false, Value::error_handler_t::replace));
        EXPECT_EQ(KeyedArchive::archive(value), std::nullopt);
    }
}

TEST(KeyedArchive, UnreadableBytesGiveNone) {
    std::string good = *KeyedArchive::archive(snapshotLike());
    std::string otherRoot = *PropertyList::binaryData(snapshotLike());
    // Has all three keys, so only the version 2 can be the reason for refusing it.
    std::string otherVersion = *PropertyList::binaryData(
        Value::object({{"$archiver", "TalvexKeyedArchive"}, {"$version", 2}, {"$root", 1}}));
    std::string noRoot =
        *PropertyList::binaryData(Value::object({{"$archiver", "TalvexKeyedArchive"}, {"$version", 1}}));
    const std::string cases[] = {
        "",
        "garbage",
        "bplist00",
        std::string(100, '\0'),
        "bplist00" + std::string(40, '\xff'),
        R"({"$archiver": "TalvexKeyedArchive", "$version": 1, "$root": 1})",
        otherRoot,
        otherVersion,
        noRoot,
        good.substr(0, good.size() / 2),
        good.substr(8),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(KeyedArchive::unarchive(bytes), std::nullopt);
    }
}

TEST(KeyedArchive, EveryTruncationAndByteFlipIsSafe) {
    std::string good = *KeyedArchive::archive(snapshotLike());
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(KeyedArchive::unarchive(good.substr(0, n)), std::nullopt);
    // A flipped byte may still read as some archive; it must never crash or hang.
    for (std::size_t i = 0; i < good.size(); ++i) {
        // The masks change one low bit, one bit of the upper half, the top bit, or all bits. For
        // example 0x10 turns the marker 0x52, a text of two bytes, into 0x42, a data object of two
        // bytes.
        for (unsigned char flip : {0x01, 0x10, 0x80, 0xff}) {
            std::string bad = good;
            bad[i] = char(std::uint8_t(bad[i]) ^ flip);
            std::optional<Value> value = KeyedArchive::unarchive(bad);
            if (value) {
                // Whatever still reads must hold only what the writer could store.
                EXPECT_TRUE(PropertyList::canRepresent(*value));
            }
        }
    }
}

// The array is object 0 and refers to objects 1 to 3: 0x52 is text of two bytes, 0x10 0x07 the
// integer 7, 0x09 true. After the 8-byte header they start at 8, 21, 24 and 26, so the offset
// table starts at 27.
TEST(PropertyList, HandMadeListsReadAsExpected) {
    // Sanity check of the builder: ["ab", 7, true]
    std::optional<Value> value = PropertyList::fromBinaryData(bplist({arrayOf({1, 2, 3}),
                                                                      "\x52"
                                                                      "ab",
                                                                      std::string("\x10\x07", 2), "\x09"}));
    ASSERT_TRUE(value);
    expectSame(*value, Value::array({"ab", 7, true}));

    // A string shared a thousand times is fine while the copies stay within bounds.
    std::string text(1000, 'x');
    // About 5 KB of file expands to 1,000,000 bytes of text.
    value = PropertyList::fromBinaryData(bplist({arrayOf(std::vector<std::uint32_t>(1000, 1)), ascii(text)}));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Value(std::vector<std::string>(1000, text)));
}

TEST(PropertyList, HostileStructuresGiveNone) {
    std::vector<std::string> deep;
    // Each array holds only the next one and every reference is valid, so depth is the sole reason
    // to refuse. Recursion without a limit could exhaust the stack here.
    for (std::uint32_t i = 0; i < 100000; ++i) deep.push_back(arrayOf({i + 1}));
    deep.push_back(arrayOf({}));

    // Each array refers to the next one twice: 2^60 nodes once expanded.
    std::vector<std::string> wide;
    // The file is only 825 bytes, so a limit on file size alone would not stop it.
    for (std::uint32_t i = 0; i < 60; ++i) wide.push_back(arrayOf({i + 1, i + 1}));
    wide.push_back("\x09");

    // A file of a few kilobytes whose one string is used 65,000 times: 84 MB once copied at each use.
    std::string shared = bplist({arrayOf(std::vector<std::uint32_t>(100, 1)),
                                 arrayOf(std::vector<std::uint32_t>(650, 2)), ascii(std::string(1300, 'x'))});

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Most cases break one rule each. In "text longer than the file" the count is eight bytes of
    // 0x7f with two bytes of text behind it, so adding it to a position must not pass for a valid
    // end. The key in the dictionary case is object 1, which is true.
    const Case cases[] = {
        {"nesting far too deep", bplist(deep)},
        {"one string used 65,000 times", shared},
        {"expands exponentially", bplist(wide)},
        {"array containing itself", bplist({arrayOf({0})})},
        {"cycle through two arrays", bplist({arrayOf({1}), arrayOf({0})})},
        {"reference past the objects", bplist({arrayOf({5})})},
        {"top object past the objects", bplist({"\x09"}, 3)},
        {"dictionary key that is no text", bplist({"\xD1" + ref(1) + ref(1), "\x09"})},
        {"data object", bplist({"\x41"
                                "a"})},
        {"date object", bplist({"\x33" + std::string(8, '\0')})},
        {"null object", bplist({std::string(1, '\0')})},
        {"sixteen-byte integer", bplist({"\x14" + std::string(16, '\1')})},
        {"text with a NUL", bplist({std::string("\x52"
                                                "a\0",
                                                3)})},
        {"text that is not UTF-8", bplist({"\x52\xc3\x28"})},
        {"text longer than the file", bplist({"\x5F\x13" + std::string(8, '\x7f') + "ab"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reader that expands everything before refusing would give the right answer too late,
        // so time is checked as well.
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PropertyList::fromBinaryData(c.bytes), std::nullopt);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST(PropertyList, WhatIsWrittenReadsBackEvenWhereItsSharedPartsAddUp) {
    // The writer keeps one copy of equal values; the reader counts each use.
    const auto repeated = [](const Value& element, int times) {
        Value array = Value::array();
        for (int i = 0; i < times; ++i) array.push_back(element);
        return array;
    };
    struct Case {
        const char* name;
        Value value;
        bool written;
    };
    // The text case adds up to 70 MiB when each use is counted, though one copy is 1 MiB. The
    // limit on uses lies between 60,000 and 70,000, and the writer must refuse beyond it so that
    // it never leaves bytes the reader rejects.
    const Case cases[] = {
        {"text past what is read", repeated(std::string(1 << 20, 'x'), 70), false},
        {"uses within what is read", repeated(true, 60000), true},
        {"uses past what is read", repeated(true, 70000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> bytes = PropertyList::binaryData(c.value);
        EXPECT_EQ(bytes.has_value(), c.written);
        if (bytes) {
            EXPECT_TRUE(PropertyList::fromBinaryData(*bytes));
        }
    }
}

TEST(KeyedArchive, AFileAboveTheSizeCapIsNotRead) {
    TempHome home;
    std::filesystem::path path = AppHome::documents() / "wallpaperDetailInfo.dat";
    // A well-formed archive whose root is text of 33 MiB.
    std::string bytes =
        bplist({dictionaryOf({1, 2, 3}, {4, 5, 6}), ascii("$archiver"), ascii("$version"), ascii("$root"),
                ascii("TalvexKeyedArchive"), std::string("\x10\x01", 2), ascii(std::string(33 << 20, 'x'))});
    // Written directly because archive() refuses this value itself, as checked below.
    ASSERT_TRUE(AppHome::writeAtomically(path, bytes));
    EXPECT_EQ(KeyedArchive::unarchiveFromFile(path), std::nullopt);
    EXPECT_EQ(KeyedArchive::archive(Value(std::string(33 << 20, 'x'))), std::nullopt);

    std::string fits(1 << 20, 'x');
    ASSERT_TRUE(KeyedArchive::archiveToFile(Value(fits), path));
    EXPECT_EQ(KeyedArchive::unarchiveFromFile(path), Value(fits));
}

TEST(KeyedArchive, FilesRoundTripAndAFailedWriteKeepsTheEarlierFile) {
    TempHome home;
    std::filesystem::path path = AppHome::documents() / "wallpaperDetailInfo.dat";
    EXPECT_EQ(KeyedArchive::unarchiveFromFile(path), std::nullopt);

    ASSERT_TRUE(KeyedArchive::archiveToFile(snapshotLike(), path));
    std::optional<Value> back = KeyedArchive::unarchiveFromFile(path);
    ASSERT_TRUE(back);
    expectSame(*back, snapshotLike());

    ErrorOr<void> refused = KeyedArchive::archiveToFile(Value::array({nullptr}), path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description,
              "cannot write " + path.string() +
                  ": the value holds something an archive cannot keep, or would not read back");
    {
        // The limit covers only this block, so it is lifted before the file is read back.
        test::FileSizeLimit limit(64);
        EXPECT_FALSE(KeyedArchive::archiveToFile(Value(std::string(4096, 'x')), path));
    }
    back = KeyedArchive::unarchiveFromFile(path);
    ASSERT_TRUE(back);
    expectSame(*back, snapshotLike());
    // A single name shows that neither failed write left a partial or temporary file behind.
    EXPECT_EQ(test::namesIn(AppHome::documents()), std::set<std::string>{"wallpaperDetailInfo.dat"});
}

}  // namespace
}  // namespace kit
