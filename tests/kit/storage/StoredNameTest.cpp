/*
 * Checks which names StoredName accepts as a file directly inside a folder.
 */
#include "kit/storage/StoredName.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

TEST(StoredName, OnlyANameDirectlyInsideTheFolderStays) {
    // Even "a..b" is refused, though it names no parent folder. The explicit lengths keep the
    // bytes after the NUL, which a plain literal would cut off.
    const std::pair<std::string, bool> cases[] = {
        {"12.jpg", true},
        {".hidden", true},
        {"a b 蓝.png", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../Catalog.dat", false},
        {"a/b.jpg", false},
        {"/etc/passwd", false},
        {"a..b", false},
        {std::string("a\0/b", 4), false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [name, stays] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StoredName::staysInFolder(name), stays);
    }
}

}  // namespace
}  // namespace kit
