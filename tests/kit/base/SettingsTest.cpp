/*
 * Checks loading settings from JSON: the shipped file, the built-in defaults, refused files and
 * unknown keys. A successful Settings::load() replaces the process-wide current settings, while a
 * refused one returns an error and leaves them as they were. The fixture therefore remembers the
 * current settings and puts them back, and gives the tests a scratch directory in which write()
 * places a file to load.
 */
#include "kit/base/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kit {
namespace {

const std::string kSourceSettings = std::string(TALVEX_SOURCE_DIR) + "/resources/settings.json";

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side from deleting each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() / ("talvex-settings-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        Settings::setCurrent(saved_);
        std::filesystem::remove_all(dir_);
    }

    // Replaces the one settings.json in the scratch directory, so a path from an earlier call now
    // leads to the new bytes. The temporary stream is closed at the end of its statement, so the
    // file is complete before the path is returned.
    std::string write(const std::string& bytes) {
        auto path = (dir_ / "settings.json").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    // Parses the shipped file anew on each call, so a caller may change the result freely. Text
    // that does not parse gives a default Value.
    static Value shipped() {
        std::ifstream in(kSourceSettings, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return parseJson(bytes).value_or(Value());
    }

    std::filesystem::path dir_;
    // Initialised when the fixture is constructed, before SetUp and the test body, so it holds the
    // settings from before any change.
    Settings saved_ = Settings::current();
};

TEST_F(SettingsTest, LoadsTheShippedFile) {
    auto loaded = Settings::load(kSourceSettings);
    ASSERT_TRUE(loaded) << loaded.error().description;
    Settings s = Settings::current();
    EXPECT_EQ(s.contentServer(), "http://127.0.0.1:8765/");
    EXPECT_EQ(s.downloadPrefix(), "http://127.0.0.1:8765/download.php?id=");
    EXPECT_EQ(s.webSite(), "http://127.0.0.1:8765");
    EXPECT_EQ(s.channel(), "0005");
    EXPECT_EQ(s.installedSchemes(), (std::vector<std::string>{"weixin", "weixinapi", "sinaweibo"}));
    EXPECT_EQ(s.wechatAppId(), "wx5d2e7a90c4b1f386");
    EXPECT_FALSE(s.bindingPassphrase().empty());
    EXPECT_FALSE(s.weiboAppSecret().empty());
}

TEST_F(SettingsTest, DefaultsMatchTheShippedFileWithoutItsSecrets) {
    auto fromFile = Settings::fromValue(shipped());
    ASSERT_TRUE(fromFile.ok());
    Settings expected = *fromFile;
    // These four values are overwritten on the file's side, so that the comparison covers the
    // remaining fields.
    expected.setWechatAppId("");
    expected.setWeiboAppKey("");
    expected.setWeiboAppSecret("");
    expected.setBindingPassphrase("");
    EXPECT_EQ(Settings(), expected);
}

TEST_F(SettingsTest, BadFilesAreRefusedWithAReasonAndChangeNothing) {
    // The channel "before" differs from the shipped "0005", so a refused load that still took over
    // the file would show.
    Settings before;
    before.setChannel("before");
    Settings::setCurrent(before);

    // Starts from a fresh copy of the shipped document each time, so changes do not pile up and
    // the expected reason comes from the one key that was altered.
    auto with = [](const char* key, Value v) {
        Value s = shipped();
        s[key] = std::move(v);
        return s.dump();
    };
    auto without = [](const char* key) {
        Value s = shipped();
        s.erase(key);
        return s.dump();
    };
    const std::string kAppIdForm =
        "\"wechatAppId\" must be \"wx\" followed by 16 lower-case hexadecimal digits";
    const std::string kKeyForm = "\"weiboAppKey\" must be 10 decimal digits";
    const std::string kSecretForm = "\"weiboAppSecret\" must be 32 lower-case hexadecimal digits";
    const std::string kPassphraseForm =
        "\"bindingPassphrase\" must be 31 characters, each a lower-case letter or \"_\"";
    // The near misses are one character too short or too long: 15 and 17 digits after "wx", 9 and
    // 11 for the key, 31 and 33 for the secret, 30 and 32 for the passphrase. The ending ":/" uses
    // the ASCII neighbours of the digits, just after "9" and just before "0", to catch a range
    // check that is off by one.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not valid JSON"},
        {"{\"contentServer\": ", "not valid JSON"},
        {"\xff\xfe", "not valid JSON"},
        {"[]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {without("pingServer"), "missing key \"pingServer\""},
        {without("installedSchemes"), "\"installedSchemes\" must be an array of strings"},
        {with("channel", 5), "\"channel\" must be a string"},
        {with("channel", ""), "\"channel\" must not be empty"},
        {with("weiboAppSecret", Value::array()), "\"weiboAppSecret\" must be a string"},
        {with("contentServer", "http://127.0.0.1:8765"),
         "\"contentServer\" must be an http(s) address ending in \"/\""},
        {with("searchServer", "file:///etc/"), "\"searchServer\" must be an http(s) address ending in \"/\""},
        {with("webSite", "http://h/"), "\"webSite\" must be an http(s) address without a final \"/\""},
        {with("downloadPrefix", "http://h/a b"), "\"downloadPrefix\" must be an http(s) address"},
        {with("downloadPrefix", "http://h/get?id="), "\"downloadPrefix\" must end in \"download.php?id=\""},
        {with("wechatAppId", ""), kAppIdForm},
        {with("wechatAppId", "wxdemo0000talvex"), kAppIdForm},
        {with("wechatAppId", "wx5D2E7A90C4B1F386"), kAppIdForm},
        {with("wechatAppId", "wx5d2e7a90c4b1f38"), kAppIdForm},
        {with("wechatAppId", "wx5d2e7a90c4b1f3860"), kAppIdForm},
        {with("wechatAppId", "xw5d2e7a90c4b1f386"), kAppIdForm},
        {with("wechatAppId", "wx5d2e7a90c4b1f3:/"), kAppIdForm},
        {with("weiboAppKey", ""), kKeyForm},
        {with("weiboAppKey", "300000000"), kKeyForm},
        {with("weiboAppKey", "30000000011"), kKeyForm},
        {with("weiboAppKey", "300000000a"), kKeyForm},
        {with("weiboAppKey", " 3000000001"), kKeyForm},
        {with("weiboAppSecret", ""), kSecretForm},
        {with("weiboAppSecret", "5f9efd0b8e178dfb2540e3ff4291dc4"), kSecretForm},
        {with("weiboAppSecret", "5f3b1fbff6a7c3013ec4d90d8db774c69"), kSecretForm},
        {with("weiboAppSecret", "5F5EBE7049105089F8BCA3580C3C04B5"), kSecretForm},
        {with("weiboAppSecret", "5f6y1s0e24o5r2i82r1a96w4z4x2i5io"), kSecretForm},
        {with("bindingPassphrase", ""), kPassphraseForm},
        {with("bindingPassphrase", "talvex_demo_binding_passphrase"), kPassphraseForm},
        {with("bindingPassphrase", "talvex_demo_binding_passphrase__"), kPassphraseForm},
        {with("bindingPassphrase", "Talvex_demo_binding_passphrase_"), kPassphraseForm},
        {with("bindingPassphrase", "talvex-demo-binding-passphrase_"), kPassphraseForm},
        {with("bindingPassphrase", "talvex demo binding passphrase_"), kPassphraseForm},
        {with("bindingPassphrase", "talvex_demo_binding_passphrase1"), kPassphraseForm},
        {with("installedSchemes", Value::array({"weixin", 3})),
         "\"installedSchemes\" must be an array of strings"},
        {with("installedSchemes", "weixin"), "\"installedSchemes\" must be an array of strings"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(bytes);
        std::string path = write(bytes);
        auto loaded = Settings::load(path);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.error().description, path + ": " + reason);
        EXPECT_EQ(Settings::current(), before);
    }

    auto missing = Settings::load((dir_ / "missing.json").string());
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().description.find("cannot be read"), std::string::npos);
    EXPECT_FALSE(Settings::load(dir_.string()));
    // 2 << 20 makes 2,097,152 spaces; only the refusal is checked here, not its reason.
    EXPECT_FALSE(Settings::load(write(std::string(2 << 20, ' '))));
    EXPECT_EQ(Settings::current(), before);
}

TEST_F(SettingsTest, ExtraKeysAreIgnored) {
    Value s = shipped();
    s["comment"] = Value::array({1, 2});
    s["channel"] = "0042";
    // An unknown key must not stop the load, and the changed channel beside it must still take
    // effect.
    ASSERT_TRUE(Settings::load(write(s.dump())));
    EXPECT_EQ(Settings::current().channel(), "0042");
}

}  // namespace
}  // namespace kit
