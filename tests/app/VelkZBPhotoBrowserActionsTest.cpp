/*
 * Exercises saving, sharing and the once-a-day promotion of the photo browser, and judges them by
 * what the user or the system would see: HUD text, files in the album, notifications, alerts,
 * opened addresses and report requests. Most actions finish later, so a test calls drain() before
 * it reads the result. Saving keeps a guard against storing the same photo twice, which
 * photoBecameCurrent() lifts when another photo, or none, takes its place; several tests rely on
 * that to save one photo again. The fixture swaps in static settings and a pictures folder under
 * the test's home, and its destructor puts both back.
 */
#include "PhotoBrowser/VelkZBPhotoBrowserActions.h"

#include "PhotoBrowser/VelkZBphoto.h"
#include "ShareViews/SinaWeiboAuthorizeView.h"
#include "ShareViews/SinaWeiboShareViewController.h"
#include "kit/base/Date.h"
#include "kit/base/DeviceProfile.h"
#include "kit/base/Settings.h"
#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/components/PhotoAlbumSaver.h"
#include "kit/components/ProgressHUD.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/Button.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include <any>

namespace talvex::test {
namespace {

namespace fs = std::filesystem;

// The reports' common prefix. It goes into the settings as the ping server, and pings() uses it to
// pick the reports out of all requests and to cut it off.
constexpr const char* kPing = "http://ping.test/";
// The wording for refused access on systems before 6 sends the user to the location services page;
// the one from 6.0 on names the photos page under privacy.
constexpr const char* kDeniedBefore6 = "下载失败,请在‘设置->定位服务’中开启Talvex壁纸的权限";
constexpr const char* kDeniedFrom6 = "下载失败,请在'设置->隐私->照片'中开启Talvex壁纸的权限";

class VelkZBPhotoBrowserActionsTest : public kit::testing::ScreenEnvironment {
  protected:
    VelkZBPhotoBrowserActionsTest() {
        kit::Settings settings;
        settings.setPingServer(kPing);
        settings.setDownloadPrefix("http://dl.test/download.php?id=");
        settings.setSisterAppUrl("pravik://");
        settings.setSisterAppStoreUrl("http://store.test/pravik");
        settings.setWeiboApi("http://api.test/2/");
        settings.setWeiboRedirectUrl("http://site.test/weibo/callback");
        settings.setWebSite("http://site.test");
        settings.setWeiboAppKey("3000000001");
        settings.setWeiboAppSecret("0123456789abcdef0123456789abcdef");
        settings.setBindingPassphrase("test_binding_passphrase_abcdefg");
        // The values above take effect only here; until this call they sit in a local object.
        kit::Settings::setCurrent(settings);
        kit::PhotoAlbumSaver::setPicturesFolder(pictures);
        photo = std::make_shared<const VelkZBphoto>("7");
        show(browser);
    }
    ~VelkZBPhotoBrowserActionsTest() override {
        // The folder and the settings are static state and outlive the fixture, so without this
        // reset a later test would start with the values of this one.
        kit::PhotoAlbumSaver::setPicturesFolder(std::nullopt);
        kit::Settings::setCurrent(kit::Settings());
    }

    // The reports sent, as their paths with values ("dl.gif?wp_id=7").
    std::vector<std::string> pings() const {
        std::vector<std::string> paths;
        for (const auto& address : requestedAddresses()) {
            if (!address.starts_with(kPing)) continue;
            std::string path = address.substr(std::string(kPing).size());
            // Without the client query tail ("v=..."), and the "&" before it.
            std::size_t tail = path.find("v=");
            // Drops the tail together with the '&' before it, so "dl.gif?wp_id=7&v=1" is cut at 14
            // and gives "dl.gif?wp_id=7". When the tail directly follows the '?', there is no '&'
            // to drop and the '?' stays, as in "openpravikappstore.gif?". Without a tail the
            // position is npos and the whole path is kept.
            paths.push_back(path.substr(
                0, tail != std::string::npos && tail > 0 && path[tail - 1] == '&' ? tail - 1 : tail));
        }
        return paths;
    }

    std::size_t albumCount() const {
        std::size_t count = 0;
        std::error_code ec;
        // The error code versions are used because the album folder need not exist yet: a missing
        // folder then ends the loop and counts as 0 instead of throwing.
        for (auto it = fs::directory_iterator(pictures / "Talvex壁纸", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec))
            ++count;
        return count;
    }

    // Saves and lets the saver finish; the HUD's message of the outcome.
    std::string save(const std::shared_ptr<const VelkZBphoto>& which,
                     const std::shared_ptr<const kit::Image>& image) {
        actions->savePhoto(which, image);
        drain();
        return hudText();
    }

    // Blocks the pictures folder (the first step fails) or only the album (the second step fails).
    void block(const fs::path& where) {
        // Only the parent is made as a folder, so the last part of the path is free to become the
        // plain file that stands in the way.
        kit::AppHome::makeDirectories(where.parent_path());
        kit::AppHome::writeAtomically(where, "a file where a folder should be");
    }

    fs::path pictures = home() / "Pictures";
    std::shared_ptr<kit::ViewController> browser = kit::make<kit::ViewController>();
    // Member initialisers run before the constructor's body, so this object exists before the test
    // settings are installed. The photo is made in the body, after them.
    std::shared_ptr<VelkZBPhotoBrowserActions> actions = kit::make<VelkZBPhotoBrowserActions>();
    std::shared_ptr<const VelkZBphoto> photo;
    std::shared_ptr<const kit::Image> image = kit::Image::fromPixels(4, 3, kit::Pixels(12, 0xff2266aau));
};

TEST_F(VelkZBPhotoBrowserActionsTest, SavingShowsTheMaskedStatusThenStoresIntoTheAlbumOncePerPhotoOnScreen) {
    // Called directly and not through save(), since the progress message has to be read before
    // drain() lets the outcome replace it.
    actions->savePhoto(photo, image);
    EXPECT_EQ(hudText(), "壁纸保存中...");
    EXPECT_EQ(hudMask(), kit::ProgressHUDMaskTypeBlack);
    drain();
    EXPECT_EQ(hudText(), "已保存至照片");
    EXPECT_EQ(hudIcon(), "hud_success");
    EXPECT_EQ(albumCount(), 1u);
    // The id is what is remembered on success; a failed save leaves this empty, as the permission
    // test checks.
    EXPECT_EQ(actions->lastSavedPicture(), "7");

    EXPECT_EQ(save(photo, image), "这张已经保存过了");
    EXPECT_EQ(hudIcon(), "hud_error");
    // The same photo announced again (a layout) keeps the guard; another photo and back lifts it.
    actions->photoBecameCurrent(photo);
    EXPECT_EQ(save(photo, image), "这张已经保存过了");
    actions->photoBecameCurrent(std::make_shared<const VelkZBphoto>("8"));
    actions->photoBecameCurrent(photo);
    EXPECT_EQ(save(photo, image), "已保存至照片");
    EXPECT_EQ(albumCount(), 2u);

    // The guard is one of identity: another photo object of the same picture may be saved again.
    auto samePicture = std::make_shared<const VelkZBphoto>("7");
    actions->photoBecameCurrent(samePicture);
    EXPECT_EQ(save(samePicture, image), "已保存至照片");
    EXPECT_EQ(albumCount(), 3u);
}

TEST_F(VelkZBPhotoBrowserActionsTest, APictureNotLoadedIsNotSavedAndAnEmptyIdNeverCountsAsSaved) {
    EXPECT_EQ(save(photo, nullptr), "壁纸加载中,加载完毕才能保存");
    // The banner's placeholder photo has the empty id, like the empty "last saved" value.
    auto placeholder = std::make_shared<const VelkZBphoto>("");
    EXPECT_EQ(save(placeholder, nullptr), "壁纸加载中,加载完毕才能保存");
    EXPECT_EQ(albumCount(), 0u);
    // With a picture at hand the empty id reaches the album. Comparing ids alone would find it
    // equal to the initial empty value and answer that it was already saved.
    EXPECT_EQ(save(placeholder, image), "已保存至照片");
    EXPECT_EQ(albumCount(), 1u);
    // No photo on screen: nothing happens at all.
    kit::ProgressHUD::dismiss();
    // Gives the success message of the save above time to leave, so a HUD seen below could come
    // only from the call with no photo.
    advance(1);
    actions->savePhoto(nullptr, image);
    drain();
    EXPECT_FALSE(hudVisible());
}

TEST_F(VelkZBPhotoBrowserActionsTest, PermissionErrorsSayWhereToGrantAccessByTheSystemVersion) {
    struct Case {
        const char* version;
        bool onlyAlbumBlocked;  // the first step succeeds, then the album step fails
        const char* message;
    };
    // 5.1 and 6.0 stand on either side of the change of wording. Each wording is met once through
    // a failure of the first step and once through a failure of the album step.
    const Case cases[] = {
        {"5.1", false, kDeniedBefore6},
        {"5.1", true, kDeniedBefore6},
        {"6.0", false, kDeniedFrom6},
        {"7.0", true, kDeniedFrom6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.onlyAlbumBlocked ? " album" : " pictures"));
        setSystemVersion(c.version);
        // Each case gets a root of its own, such as "5.1/a" or "5.1/p", so a blocking file left by
        // one case cannot affect the next.
        fs::path root = home() / c.version / (c.onlyAlbumBlocked ? "a" : "p");
        kit::PhotoAlbumSaver::setPicturesFolder(root / "Pictures");
        block(c.onlyAlbumBlocked ? root / "Pictures" / "Talvex壁纸" : root / "Pictures");
        // A new object has no remembered picture, so the first save of every case is a real
        // attempt and not stopped by the guard.
        auto fresh = kit::make<VelkZBPhotoBrowserActions>();
        fresh->savePhoto(photo, image);
        drain();
        EXPECT_EQ(hudText(), c.message);
        EXPECT_EQ(hudIcon(), "hud_error");
        // The picture is forgotten, so the next tap tries again instead of calling it saved.
        EXPECT_EQ(fresh->lastSavedPicture(), "");
        fresh->savePhoto(photo, image);
        drain();
        EXPECT_EQ(hudText(), c.message);
    }
}

TEST_F(VelkZBPhotoBrowserActionsTest, APictureDecodedSmallerIsSavedFromItsOriginalBytes) {
    auto full = kit::Image::fromPixels(8, 6, kit::Pixels(48, 0xff884422u));
    // The scaled picture is 4 wide but still knows its original width of 8. That difference marks
    // it as decoded smaller than what was downloaded.
    auto shown = full->scaledTo({4, 3});
    ASSERT_EQ(shown->originalPixelWidth(), 8);
    const std::string original = *full->jpegData(0.8f);
    // The original bytes are looked up in the image cache's file for the photo's URL, so the test
    // has to write its file at exactly this path.
    fs::path cached = kit::ImageLoader::shared()->cache()->diskCachePathForKey(photo->photoURL());

    // Without the cached file the loaded picture itself is saved.
    EXPECT_EQ(save(photo, shown), "已保存至照片");
    // With no photo on screen the guard is lifted; otherwise the second save would answer that the
    // photo was already saved and the cached bytes would never be tried.
    actions->photoBecameCurrent(nullptr);
    kit::AppHome::makeDirectories(cached.parent_path());
    kit::AppHome::writeAtomically(cached, original);
    EXPECT_EQ(save(photo, shown), "已保存至照片");

    std::vector<std::string> saved;
    for (const auto& entry : fs::directory_iterator(pictures / "Talvex壁纸"))
        saved.push_back(*kit::AppHome::readFile(entry.path()));
    ASSERT_EQ(saved.size(), 2u);
    // Directory order is not fixed, so the files are counted and not taken by index. One holds the
    // cached bytes unchanged, the other was made from the 4 by 3 pixels while no cached file
    // existed.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), original), 1);
    for (const auto& bytes : saved) EXPECT_EQ(kit::Image::fromBytes(bytes) != nullptr, true);

    // Cached bytes that are no picture fail as any other error.
    actions->photoBecameCurrent(nullptr);
    kit::AppHome::writeAtomically(cached, "not a picture");
    EXPECT_EQ(save(photo, shown), "下载失败");
}

TEST_F(VelkZBPhotoBrowserActionsTest, AWholePictureIsSavedAsDownloadedWhenThoseBytesAreAtHand) {
    auto full = kit::Image::fromPixels(8, 6, kit::Pixels(48, 0xff884422u));
    // Equal widths mean that nothing was lost in decoding. This is the precondition that sets
    // these cases apart from the picture decoded smaller.
    ASSERT_EQ(full->originalPixelWidth(), full->pixelWidth());
    // A PNG as sent, so that a second compression of the pixels (a JPEG) cannot come out the same.
    const std::string downloaded = *full->pngData();
    fs::path cached = kit::ImageLoader::shared()->cache()->diskCachePathForKey(photo->photoURL());
    struct Case {
        const char* name;
        std::optional<std::string> cache;
        bool savedAsDownloaded;
    };
    // For a whole picture the cached bytes are a preference and not a need: if they are missing or
    // unreadable, the pixels are compressed and the save still succeeds. A picture decoded smaller
    // fails on the same unreadable bytes.
    const Case cases[] = {
        {"the downloaded bytes", downloaded, true},
        {"no cached file", std::nullopt, false},
        {"cached bytes that are no picture", std::string("not a picture"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the album and the cache file makes each case independent: exactly one saved
        // file is expected, and the case without a cached file must not find the one from the case
        // before.
        fs::remove_all(pictures);
        fs::remove(cached);
        if (c.cache) {
            kit::AppHome::makeDirectories(cached.parent_path());
            kit::AppHome::writeAtomically(cached, *c.cache);
        }
        actions->photoBecameCurrent(nullptr);
        EXPECT_EQ(save(photo, full), "已保存至照片");
        std::vector<std::string> saved;
        for (const auto& entry : fs::directory_iterator(pictures / "Talvex壁纸"))
            saved.push_back(*kit::AppHome::readFile(entry.path()));
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0] == downloaded, c.savedAsDownloaded);
        EXPECT_TRUE(kit::Image::fromBytes(saved[0]));
    }
}

TEST_F(VelkZBPhotoBrowserActionsTest, ChatSharesPostThePictureWithItsCacheFileAndReportThePlatform) {
    struct Case {
        int platform;
        const char* type;
        const char* report;
    };
    const Case cases[] = {{1, "weixin", "shareplantform.gif?plantform=weixin0&wp_id=7"},
                          {2, "weixin_friend", "shareplantform.gif?plantform=weixin1&wp_id=7"}};
    const std::string path =
        kit::ImageLoader::shared()
            ->cache()
            ->diskCachePathForKey("http://dl.test/download.php?id=7&" +
                                  photo->photoURL().substr(photo->photoURL().find('&') + 1))
            .string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<kit::Notification> posted;
        auto token = kit::NotificationCenter::defaultCenter().addObserver(
            browser, [&](const kit::Notification& n) { posted.push_back(n); }, "DORVIN_SHAREPIC_TO_WEIXIN");
        // Reports add up over the cases, so the count before the share is kept and one more is
        // expected after it.
        const std::size_t before = pings().size();
        actions->share(c.platform, photo, image, {});
        drain();
        // The observer's lambda holds a reference to posted, which ends with this pass of the
        // loop, so it must be removed before then.
        kit::NotificationCenter::defaultCenter().removeObserver(token);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(kit::text(posted[0].userInfo, "imagePath"),
                  path);  // given whether or not the file is there
        EXPECT_EQ(kit::text(posted[0].userInfo, "type"), c.type);
        // any_cast matches the exact type, including the const; a notification that carried a
        // pointer to a non-const image would throw here.
        auto sent = std::any_cast<std::shared_ptr<const kit::Image>>(posted[0].extras.at("image"));
        EXPECT_EQ(sent, image);
        ASSERT_EQ(pings().size(), before + 1);
        EXPECT_EQ(pings().back(), c.report);
    }
}

TEST_F(VelkZBPhotoBrowserActionsTest, SharingAPictureNotLoadedOnlySaysSoOnEveryPlatform) {
    int posts = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        browser, [&](const kit::Notification&) { ++posts; }, "DORVIN_SHAREPIC_TO_WEIXIN");
    for (int platform : {0, 1, 2}) {
        SCOPED_TRACE(platform);
        // Clears the message of the platform before, so that the same text seen again must come
        // from this pass.
        kit::ProgressHUD::dismiss();
        advance(1);
        actions->share(platform, photo, nullptr, {browser->view(), nullptr, "蓝天白云"});
        drain();
        EXPECT_EQ(hudText(), "图片显示完毕后才可以分享");
    }
    // 5 is none of the handled platforms. Even with a loaded picture it must lead to no
    // notification, no report and no composer.
    actions->share(5, photo, image, {browser->view(), nullptr, "蓝天白云"});
    drain();
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(pings().empty());
    EXPECT_FALSE(actions->shareComposer());
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(VelkZBPhotoBrowserActionsTest, TheMicroblogUploadTakesTheOriginalBytesOfAPictureDecodedSmaller) {
    auto full = kit::Image::fromPixels(8, 6, kit::Pixels(48, 0xff884422u));
    auto shown = full->scaledTo({4, 3});
    const std::string original = *full->jpegData(0.8f);
    fs::path cached = kit::ImageLoader::shared()->cache()->diskCachePathForKey(photo->photoURL());
    kit::AppHome::makeDirectories(cached.parent_path());
    kit::AppHome::writeAtomically(cached, original);

    actions->share(0, photo, full, {browser->view(), nullptr, "蓝天白云"});
    drain();
    ASSERT_TRUE(actions->shareComposer());
    // The cached file is already there, yet no bytes are handed over, because this picture has its
    // full 8 by 6 pixels. Only the scaled one below needs the original bytes beside it.
    EXPECT_EQ(actions->shareComposer()->shareImageData(), std::nullopt);
    actions->share(0, photo, shown, {browser->view(), nullptr, "蓝天白云"});
    drain();
    EXPECT_EQ(actions->shareComposer()->shareImage(), shown);
    EXPECT_EQ(actions->shareComposer()->shareImageData(), original);
}

TEST_F(VelkZBPhotoBrowserActionsTest,
       TheMicroblogShareLaysTheComposerOverTheBrowserAndHidesTheDetailPanelUntilItCloses) {
    auto detail = kit::make<kit::View>(kit::Rect{0, 0, 320, 480});
    browser->view()->addSubview(detail);
    actions->share(0, photo, image, {browser->view(), detail, "蓝天白云"});
    drain();
    auto composer = actions->shareComposer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->view()->superview(), browser->view());
    // The last subview is drawn on top, so this checks that the composer covers the detail view
    // added earlier.
    EXPECT_EQ(browser->view()->subviews().back(), composer->view());
    EXPECT_EQ(composer->view()->frame(), browser->view()->bounds());
    // The address given to the composer is the bare download address with the id, without the
    // further parameters that the chat shares use in their cache key.
    EXPECT_EQ(composer->shareImageUrl(), "http://dl.test/download.php?id=7");
    EXPECT_EQ(composer->picid(), "7");
    EXPECT_EQ(composer->picinfo(), "蓝天白云");
    EXPECT_EQ(composer->shareImage(), image);
    EXPECT_TRUE(detail->isHidden());
    EXPECT_EQ(pings(), std::vector<std::string>{"shareplantform.gif?plantform=sina&wp_id=7"});

    // Without a binding the sign-in page shows; leaving it closes the composer and brings the panel back.
    std::shared_ptr<SinaWeiboAuthorizeView> page;
    // The sign-in page is laid over the window and not inside the browser's view, so it is
    // searched for by type among the window's subviews.
    for (const auto& view : window->subviews())
        if (auto found = std::dynamic_pointer_cast<SinaWeiboAuthorizeView>(view)) page = found;
    ASSERT_TRUE(page);
    // The page slides in first; the tap waits until its back button has reached its final place.
    advance(SinaWeiboAuthorizeView::kSlideDuration);
    finger.tap(*page->backBtn());
    drain();
    EXPECT_FALSE(detail->isHidden());
    EXPECT_FALSE(composer->view()->superview());

    // The composer is kept and laid over the browser again.
    actions->share(0, photo, image, {browser->view(), detail, "海边"});
    drain();
    EXPECT_EQ(actions->shareComposer(), composer);
    EXPECT_EQ(composer->view()->superview(), browser->view());
    EXPECT_EQ(composer->picinfo(), "海边");
}

TEST_F(VelkZBPhotoBrowserActionsTest, ThePromotionShowsOnceADayFromTheDailyListWhileTheSisterAppIsMissing) {
    const double day = 24 * 3600;
    const double noon = 1797422400;  // a fixed day at noon
    kit::Date::setNowForTesting(noon);
    // Only the daily list may bring up the promotion; the other two kinds are checked while
    // everything else would allow it.
    for (ListKind listType : {ListKind::Search, ListKind::Category}) {
        actions->checkPravikAlertShow(listType);
        drain();
        EXPECT_FALSE(alert()) << int(listType);
    }
    // Installed: never.
    auto settings = kit::Settings::current();
    settings.setInstalledSchemes({"pravik"});
    kit::Settings::setCurrent(settings);
    actions->checkPravikAlertShow(ListKind::Daily);
    drain();
    EXPECT_FALSE(alert());
    // Takes the scheme away again and installs the settings anew, so that from here on the sister
    // app counts as missing.
    settings.setInstalledSchemes({});
    kit::Settings::setCurrent(settings);

    const std::vector<std::string> texts = {
        "图片引自PravikAPP，这里有台Pravik机，为你收集美丽。", "从Pravik来，到Pravik去，只为美图。",
        "图片原出处PravikAPP，一切只为分享而生。", "美图要分享，快来PravikAPP看更全更新好内容。",
        "下载PravikAPP，开启无限精品美图之旅。"};
    // None of the three calls so far may have recorded today as shown, or this first alert would
    // be held back.
    actions->checkPravikAlertShow(ListKind::Daily);
    drain();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alertTitle(), "");
    // The text is one of five and which one is not fixed, so the check asks only that it belongs
    // to the list.
    EXPECT_NE(std::find(texts.begin(), texts.end(), alertMessage()), texts.end());
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "立即下载"}));
    auto today = kit::Date::calendarDay(noon);
    auto stored = kit::UserDefaults::standard().objectForKey("lashShowPravikAlert");
    EXPECT_EQ(kit::intValue(kit::get(stored, "day")), today.day);
    EXPECT_EQ(kit::intValue(kit::get(stored, "month")), today.month);
    EXPECT_EQ(kit::intValue(kit::get(stored, "year")), today.year);
    tapAlertButton("取消");
    EXPECT_TRUE(kit::Application::shared().openedURLs().empty());

    // The same day again: nothing; a day, a month or a year later: once more.
    kit::Date::setNowForTesting(noon + 3600);
    actions->checkPravikAlertShow(ListKind::Daily);
    drain();
    EXPECT_FALSE(alert());
    for (double later : {day, 31 * day, 366 * day}) {
        // Every alert shown stores its own day. Putting the first record back makes each distance
        // count from the same day and not from the alert before.
        kit::UserDefaults::standard().setObject(stored, "lashShowPravikAlert");
        kit::Date::setNowForTesting(noon + later);
        actions->checkPravikAlertShow(ListKind::Daily);
        drain();
        ASSERT_TRUE(alert()) << later;
        tapAlertButton("立即下载");
    }
    // Each tap on the download button tries the app's own scheme first and then opens the store
    // page, so three alerts leave six addresses. The cancelled alert added none.
    EXPECT_EQ(
        kit::Application::shared().openedURLs(),
        (std::vector<std::string>{"pravik://", "http://store.test/pravik", "pravik://",
                                  "http://store.test/pravik", "pravik://", "http://store.test/pravik"}));
    const auto sent = pings();
    // One report for each of the three download taps, and none for the alert that was cancelled.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "openpravikappstore.gif?"), 3);

    // A record that differs from today in its day, its month or its year alone is another day.
    kit::Date::setNowForTesting(noon);
    for (const char* field : {"day", "month", "year"}) {
        kit::Value other = stored;
        // Raises one field by 1 and leaves the other two equal to today, so a check that skipped
        // that field would take the record for today's and show nothing.
        other[field] = kit::intValue(kit::get(stored, field)) + 1;
        kit::UserDefaults::standard().setObject(other, "lashShowPravikAlert");
        actions->checkPravikAlertShow(ListKind::Daily);
        drain();
        ASSERT_TRUE(alert()) << field;
        tapAlertButton("取消");
    }
    // Gives the clock back, since the time set for the test is static and would reach into later
    // tests.
    kit::Date::setNowForTesting(std::nullopt);
}

}  // namespace
}  // namespace talvex::test
