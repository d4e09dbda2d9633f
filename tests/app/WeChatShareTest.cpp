/*
 * Follows a picture from the share notification to the chat application and back. A launched
 * application delegate receives the notification, and the tests read the records and files that
 * reach the outbox, the addresses opened and the hud. For the way back they hand return addresses
 * to the application and check the hud or the alert that results. Settings such as the identifier
 * and the installed schemes are put in place before the launch.
 */
#include "FrameFixture.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"

#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/sdk/WeChatApi.h"
#include "kit/storage/AppHome.h"
#include "kit/ui/AlertView.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>

namespace talvex::test {
namespace {

constexpr const char* kAppId = "wx0123456789abcdef";

// Sharing to the chat application through the launched application delegate: the browser's share
// notification, the outbox the library writes, and the return addresses handed to the application.
class WeChatShareTest : public FrameFixture {
  protected:
    // Changes a copy of the current settings, so that whatever the base fixture has set stays in
    // force.
    WeChatShareTest() {
        auto settings = kit::Settings::current();
        settings.setWechatAppId(kAppId);
        kit::Settings::setCurrent(settings);
    }
    ~WeChatShareTest() override { kit::WeChatApi::reset(); }

    // Can be called again within a test: it resets the application first and then starts a new
    // delegate, which registers the identifier during the launch.
    void launch() {
        resetApplication();
        app = kit::make<VELKAppDelegate>();
        kit::Application::shared().launch(app, kit::Value::object());
        drain();
    }
    static void setInstalledSchemes(std::vector<std::string> schemes) {
        auto settings = kit::Settings::current();
        settings.setInstalledSchemes(std::move(schemes));
        kit::Settings::setCurrent(settings);
    }
    // A picture file in the image cache and the picture as loaded, 200 x 100 pixels.
    std::filesystem::path cachedPicture() {
        auto path = home() / "cache-picture.jpg";
        // The text is no real picture. It is enough because the file's bytes are expected to
        // arrive in the outbox unchanged.
        kit::AppHome::writeAtomically(path, "the picture's bytes");
        return path;
    }
    static std::shared_ptr<const kit::Image> picture() {
        return kit::Image::fromPixels(200, 100, kit::Pixels(200 * 100, 0xff336699u));
    }
    void share(const std::string& type, const std::filesystem::path& path,
               std::shared_ptr<const kit::Image> image = picture()) {
        std::map<std::string, std::any, std::less<>> extras;
        // File and loaded picture travel separately: the path in the user info, the picture in the
        // extras. A null picture leaves the extras empty, as in the test of a share without one.
        if (image) extras["image"] = image;
        kit::NotificationCenter::defaultCenter().post(
            "DORVIN_SHAREPIC_TO_WEIXIN", nullptr, kit::Value{{"imagePath", path.string()}, {"type", type}},
            std::move(extras));
        drain();
    }
    // The outbox's records, by name.
    static std::vector<kit::Value> records() {
        std::vector<kit::Value> found;
        // Records are numbered from 1 without gaps, so the first number with no file ends the
        // search. A record that does not parse still counts, as an empty value.
        for (int n = 1;; ++n) {
            auto bytes =
                kit::AppHome::readFile(kit::WeChatApi::outboxFolder() / (std::to_string(n) + ".json"));
            if (!bytes) return found;
            found.push_back(kit::parseJson(*bytes).value_or(kit::Value()));
        }
    }
    static std::string outboxFile(const kit::Value& record, const char* key) {
        auto name = kit::text(record, key);
        return name ? kit::AppHome::readFile(kit::WeChatApi::outboxFolder() / *name).value_or("<unreadable>")
                    : "<none>";
    }
    const std::vector<std::string>& opened() const { return kit::Application::shared().openedURLs(); }
    std::string hudShows() const { return hudVisible() ? hudIcon() + " " + hudText() : "<none>"; }
    bool returnTo(const std::string& url) { return kit::Application::shared().handleIncomingURL(url); }

    std::shared_ptr<VELKAppDelegate> app;
};

TEST_F(WeChatShareTest, TheLaunchRegistersTheIdentifierFromTheSettings) {
    launch();
    EXPECT_EQ(kit::WeChatApi::registeredAppId(), kAppId);
}

TEST_F(WeChatShareTest, AChatApplicationMissingOrTooOldGetsNothing) {
    struct Case {
        std::vector<std::string> schemes;
        std::string hud;
    } cases[] = {
        {{}, "hud_error 微信未安装，安装才能分享"},
        {{"weixinapi", "sinaweibo"}, "hud_error 微信未安装，安装才能分享"},
        {{"weixin"}, "hud_error 您的微信版本太低,升级后才能分享."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        setInstalledSchemes(c.schemes);
        launch();
        share("weixin", cachedPicture());
        EXPECT_EQ(hudShows(), c.hud);
        EXPECT_TRUE(records().empty());
        EXPECT_TRUE(opened().empty());
        // Waits until the message has gone, so the next case cannot pass on the hud of this one.
        advance(1.2);
        EXPECT_EQ(hudShows(), "<none>");
    }
}

TEST_F(WeChatShareTest, ASharedPictureIsSentAsAnImageMessageToTheSceneOfItsType) {
    launch();
    struct Case {
        std::string type;
        int scene;
    } cases[] = {{"weixin", 0}, {"weixin_friend", 1}, {"weibo", 1}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The outbox keeps the records of earlier cases, so each share is checked as one more than
        // before and read from the end.
        auto before = records().size();
        share(c.type, cachedPicture());
        auto sent = records();
        ASSERT_EQ(sent.size(), before + 1);
        const kit::Value& record = sent.back();
        EXPECT_EQ(kit::get(record, "appId"), kAppId);
        EXPECT_EQ(kit::get(record, "scene"), c.scene);
        EXPECT_EQ(kit::get(record, "text"), false);
        EXPECT_EQ(kit::get(record, "title"), "来自Talvex壁纸");
        EXPECT_EQ(kit::get(record, "description"), "");
        EXPECT_EQ(outboxFile(record, "image"), "the picture's bytes");
        // The thumbnail is the picture at 0.15 of its size.
        auto thumb = kit::Image::fromBytes(outboxFile(record, "thumb"));
        ASSERT_TRUE(thumb);
        // 200 x 0.15 = 30 and 100 x 0.15 = 15.
        EXPECT_EQ(thumb->pixelWidth(), 30);
        EXPECT_EQ(thumb->pixelHeight(), 15);
        EXPECT_EQ(opened().back(), std::string("weixin://sendreq?appid=") + kAppId);
        EXPECT_EQ(hudShows(), "<none>");  // the outcome comes with the return
    }
    // One opened address for each of the four shares.
    EXPECT_EQ(opened().size(), 4u);
}

TEST_F(WeChatShareTest, AnUnreadablePictureFileStillSendsTheMessageWithoutImageData) {
    launch();
    share("weixin", home() / "no-such-picture.jpg");
    auto sent = records();
    ASSERT_EQ(sent.size(), 1u);
    // The file gives the image data and the loaded picture gives the thumbnail, so a missing file
    // costs the message only its image.
    EXPECT_EQ(outboxFile(sent[0], "image"), "<none>");
    EXPECT_NE(outboxFile(sent[0], "thumb"), "<none>");
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(WeChatShareTest, AShareWithoutAPictureSendsNothingAndSaysSo) {
    launch();
    // The file is readable here and the loaded picture is missing, the reverse of the case above;
    // without the picture nothing is sent.
    share("weixin", cachedPicture(), nullptr);
    EXPECT_EQ(hudShows(), "hud_error 分享到微信失败");
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(opened().empty());
}

TEST_F(WeChatShareTest, TheAnswerToASentMessageShowsItsOutcome) {
    launch();
    struct Case {
        std::string url;
        std::string hud;
    } cases[] = {
        {std::string(kAppId) + "://resp?kind=send&errcode=0", "hud_success 分享到微信成功"},
        {std::string(kAppId) + "://resp?kind=send&errcode=-2", "hud_error 分享到微信失败"},
        {std::string(kAppId) + "://resp?kind=send&errcode=1", "hud_error 分享到微信失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(returnTo(c.url));
        drain();
        EXPECT_EQ(hudShows(), c.hud);
        // The message is still up after 0.9 s and gone after 1.2 s in all, which brackets how long
        // it shows.
        advance(0.9);
        EXPECT_EQ(hudShows(), c.hud);
        advance(0.3);
        EXPECT_EQ(hudShows(), "<none>");
    }
}

TEST_F(WeChatShareTest, OtherAddressesAreNotHandled) {
    launch();
    const std::string appId = kAppId;
    // In turn: an ordinary web address, another application's identifier, an answer without its
    // error code, and an unknown host under the right identifier. The first two fail on the
    // scheme, the last two on what follows it.
    for (const std::string& url :
         std::vector<std::string>{"http://example.test/x", "wx0000000000000000://resp?kind=send&errcode=0",
                                  appId + "://resp?kind=send", appId + "://other?kind=x"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(returnTo(url));
        drain();
        EXPECT_EQ(hudShows(), "<none>");
        EXPECT_EQ(alert(), nullptr);
    }
}

TEST_F(WeChatShareTest, RequestsFromTheChatApplication) {
    launch();
    // Asked for content: nothing to give.
    EXPECT_TRUE(returnTo(std::string(kAppId) + "://req?kind=content"));
    drain();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(hudShows(), "<none>");

    // Asked to show a message: an alert with its texts and the thumbnail's size ("AAEC" is three bytes).
    EXPECT_TRUE(
        returnTo(std::string(kAppId) +
                 "://req?kind=show&title=%E6%B5%B7%E8%BE%B9&description=a%20b&extinfo=x%3D1&thumb=AAEC"));
    drain();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alertTitle(), "消息来自微信");
    // The texts arrive percent-decoded: "a%20b" reads "a b" and "x%3D1" reads "x=1". The space
    // before each line break belongs to the expected text.
    EXPECT_EQ(alertMessage(), "标题：海边 \n内容：a b \n附带信息：x=1 \n缩略图:3 bytes\n\n");
    EXPECT_EQ(alertButtons(), std::vector<std::string>{"OK"});
    tapAlertButton("OK");
    EXPECT_EQ(alert(), nullptr);

    // A message with nothing but its kind.
    EXPECT_TRUE(returnTo(std::string(kAppId) + "://req?kind=show"));
    drain();
    // Missing parts count as empty texts and a thumbnail of 0 bytes; the alert keeps its four
    // lines.
    EXPECT_EQ(alertMessage(), "标题： \n内容： \n附带信息： \n缩略图:0 bytes\n\n");
    tapAlertButton("OK");
}

}  // namespace
}  // namespace talvex::test
