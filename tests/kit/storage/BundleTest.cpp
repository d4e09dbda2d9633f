/*
 * Checks how Bundle finds resource files, version information and translated text below a resource
 * root. The root is state shared by the whole process, so a test that reads resources points it at
 * the shipped folder or at one it fills itself, and the fixture's destructor points it back. Some
 * tests change the files, set the root again and expect answers from the new content.
 */
#include "kit/storage/Bundle.h"

#include "kit/storage/AppHome.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kit {
namespace {

namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
  protected:
    // The body runs before home_ is destroyed, so the root has already left the temporary folder
    // when that folder goes away.
    ~BundleTest() override { Bundle::setResourceRoot(TALVEX_SOURCE_DIR "/resources"); }

    // A resource folder of this test's own.
    fs::path makeResources(const std::vector<std::pair<std::string, std::string>>& files) {
        fs::path root = home_.path() / "resources";
        for (const auto& [name, bytes] : files) {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name, std::ios::binary) << bytes;
        }
        // Needed when files is empty, since the loop then creates no folder.
        fs::create_directories(root);
        Bundle::setResourceRoot(root);
        return root;
    }

    test::TempHome home_;
};

TEST_F(BundleTest, VersionsComeFromTheShippedVersionFile) {
    Bundle::setResourceRoot(TALVEX_SOURCE_DIR "/resources");
    std::optional<Value> file = parseJson(*AppHome::readFile(TALVEX_SOURCE_DIR "/resources/version.json"));
    ASSERT_TRUE(file);
    Bundle& bundle = Bundle::main();
    for (const char* key : {"CFBundleVersion", "CFBundleShortVersionString"}) {
        SCOPED_TRACE(key);
        Value value = bundle.objectForInfoDictionaryKey(key);
        ASSERT_TRUE(value.is_string());
        EXPECT_FALSE(value.get<std::string>().empty());
        EXPECT_EQ(value, get(*file, key));
    }
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"), Bundle::bundleIdentifier());
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("NoSuchKey").is_null());
}

TEST_F(BundleTest, ChangingTheRootReadsItsOwnInformation) {
    makeResources({{"version.json", R"({"CFBundleVersion": "9.9.1", "CFBundleShortVersionString": "9.9"})"}});
    EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("CFBundleVersion"), "9.9.1");
    makeResources({});
    // makeResources deletes nothing, so the version.json of the first call is still here. Setting
    // the same root again must forget what was read from it.
    fs::remove(Bundle::resourceRoot() / "version.json");
    Bundle::setResourceRoot(Bundle::resourceRoot());
    EXPECT_TRUE(Bundle::main().objectForInfoDictionaryKey("CFBundleVersion").is_null());
    // The identifier must stay available without a version.json.
    EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier"), Bundle::bundleIdentifier());
}

TEST_F(BundleTest, PathForResource) {
    fs::path root = makeResources({{"plain.png", "p"},
                                   {"both.png", "1"},
                                   {"both@2x.png", "2"},
                                   {"only@2x.png", "2"},
                                   {"Catalog.dat", "{}"},
                                   {"images/sub.png", "s"},
                                   {"folder.png/inside", "x"}});
    struct Case {
        std::string name, ext;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"plain", "png", "plain.png"},
        {"both", "png", "both@2x.png"},
        {"only", "png", "only@2x.png"},
        {"Catalog", "dat", "Catalog.dat"},
        {"images/sub", "png", "images/sub.png"},
        {"missing", "png", std::nullopt},
        {"Catalog", "json", std::nullopt},
        {"folder", "png", std::nullopt},
        {"../resources/plain", "png", std::nullopt},
        {root.string() + "/plain", "png", std::nullopt},
        {"", "png", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "." + c.ext);
        std::optional<fs::path> path = Bundle::main().pathForResource(c.name, c.ext);
        if (c.expected)
            EXPECT_EQ(path, root / *c.expected);
        else
            EXPECT_EQ(path, std::nullopt);
    }
}

TEST_F(BundleTest, LocalisedStrings) {
    makeResources({{"Localizable.json", R"({"Save": "保存", "Odd": 3})"}});
    Bundle& bundle = Bundle::main();
    EXPECT_EQ(bundle.localizedStringForKey("Save"), "保存");
    EXPECT_EQ(bundle.localizedStringForKey("Reload"), "Reload");
    EXPECT_EQ(bundle.localizedStringForKey("Odd"), "Odd");  // not a text: no translation

    makeResources({{"Localizable.json", "{broken"}});
    // The file now fails to parse, so the key itself comes back and not the earlier translation.
    EXPECT_EQ(bundle.localizedStringForKey("Save"), "Save");
}

TEST_F(BundleTest, ResourcesAreFoundBesideTheBuiltProgramOrWhereItIsInstalled) {
    fs::path prefix = home_.path() / "prefix";
    fs::create_directories(prefix / "bin");
    // Neither: the build's place, where the missing files are looked for and reported.
    EXPECT_EQ(Bundle::resourceRootBeside(prefix / "bin"), prefix / "bin" / "resources");
    fs::create_directories(prefix / "share" / "talvex");
    EXPECT_EQ(Bundle::resourceRootBeside(prefix / "bin"), prefix / "share" / "talvex");
    // share/talvex still exists at this point, so this shows that the folder beside the program
    // wins when both are there.
    fs::create_directories(prefix / "bin" / "resources");
    EXPECT_EQ(Bundle::resourceRootBeside(prefix / "bin"), prefix / "bin" / "resources");
}

}  // namespace
}  // namespace kit
