#include "ImageListFixture.h"

#include "PhotoBrowser/VelkZBPhotoBrowser.h"
#include "VELKAppDelegate.h"
#include "kit/base/DeviceProfile.h"
#include "kit/components/ProgressHUD.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/View.h"

namespace talvex::test {
namespace {

class ImageListBrowserHandOffTest : public ImageListFixture {
  protected:
    void search(const std::string& body) {
        list->setSearchWord("猫", "");
        list->initNewCateShow();
        drain();
        answer(lastTo("http://search.test/").value(), body);
    }
    bool browserShows() const { return list->presentedViewController() != nullptr; }
    static bool maskShows() {
        return kit::ProgressHUD::isVisible() &&
               kit::ProgressHUD::sharedView()->maskType() == kit::ProgressHUDMaskTypeBlack;
    }
    void close(int row, int section, const std::string& version = "7.0") {
        setSystemVersion(version);
        list->VelkZBPhotoBrowserDismissFromRow(row, section);
        setSystemVersion("7.0");
        list->dismissViewControllerAnimated(false);
        advance(0.5);
    }
    float offset() const { return list->collectionView()->contentOffset().y; }
};

TEST_F(ImageListBrowserHandOffTest, TheNextPageAtTheEndWaitsUnderTheMaskThenReloadsTheBrowser) {
    showCategory(6);
    list->BannerViewControllerOnClick();
    advance(1);
    ASSERT_TRUE(browserShows());
    auto browser = list->photoBrowser();
    EXPECT_TRUE(list->nowShowBigPicture());
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
    EXPECT_EQ(browser->numberOfPhotos(), 7u);  // the banner's photo and six pictures

    list->VelkZBPhotoBrowserWantNextPagePictureData();
    list->photoBrowserNextPagePictureData();  // a second ask while waiting starts nothing
    advance(0.2);
    EXPECT_EQ(countOf(pageUrl("7", 2, "150")), 1u);
    EXPECT_TRUE(list->nextPagePending());
    EXPECT_TRUE(maskShows());
    EXPECT_EQ(hudText(), "");

    reply(pageUrl("7", 2, "150"), categoryPage(6, "0", 7));
    advance(1);
    EXPECT_FALSE(list->nextPagePending());
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    EXPECT_EQ(browser->numberOfPhotos(), 13u);

    // A failed page: the error message replaces the mask and the next ask tries again.
    list->VelkZBPhotoBrowserWantNextPagePictureData();
    failRequest(pageUrl("7", 3, "150"));
    EXPECT_FALSE(list->nextPagePending());
    EXPECT_EQ(hudText(), "加载失败,请检查网络连接");
    advance(2);
    list->VelkZBPhotoBrowserWantNextPagePictureData();
    EXPECT_EQ(countOf(pageUrl("7", 3, "150")), 2u);
    EXPECT_TRUE(list->nextPagePending());

    // A push closes the browser without telling the list: the mask goes with it.
    kit::NotificationCenter::defaultCenter().post(
        VELKAppDelegate::RemoteNotificationOpenedNotification, nullptr,
        kit::Value{{"notiType", ""}, {"notiName", ""}, {"notiID", ""}});
    advance(1);
    EXPECT_FALSE(list->nextPagePending());
    EXPECT_FALSE(maskShows());
    EXPECT_FALSE(browserShows());
    EXPECT_EQ(list->photoBrowser(), browser);  // kept, and shown again at the next opening
}

TEST_F(ImageListBrowserHandOffTest, AtTheEndOfTheListTheBrowserHearsItIsTheLastPicture) {
    showCategory(6, "1");
    list->BannerViewControllerOnClick();
    advance(1);
    list->VelkZBPhotoBrowserWantNextPagePictureData();
    EXPECT_EQ(hudText(), "已是最后一张了");
    EXPECT_FALSE(list->nextPagePending());
    EXPECT_EQ(countOf(pageUrl("7", 2, "150")), 0u);
}

TEST_F(ImageListBrowserHandOffTest, ClosingDropsTheBrowserAndScrollsBackByListTypeAndSystem) {
    struct Case {
        const char* version;
        float banner, firstItem, fourthItem, searchFirstLine, firstDay;
    };
    // The top bar's height is 72 (built on 7.0); below 7.0 the status bar's 20 points are not added.
    const Case cases[] = {{"6.1", -255, -72, 163 - 72, -72, 0}, {"7.0", -235, -52, 163 - 72 + 20, -52, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        showCategory(30);
        const std::vector<std::pair<int, float>> rows = {{0, c.banner}, {1, c.firstItem}, {4, c.fourthItem}};
        for (auto [row, expected] : rows) {
            list->BannerViewControllerOnClick();
            advance(1);
            close(row, 0, c.version);
            EXPECT_EQ(offset(), expected) << row;
            EXPECT_FALSE(list->photoBrowser());
            EXPECT_FALSE(list->nowShowBigPicture());
            EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());
        }

        search(
            R"({"wallpaper":[{"ae":"/a","aa":"s1"},{"ae":"/b","aa":"s2"}],"root_site":{"root_site":"P"}})");
        list->showPhotoBrowserAtIndex(1, std::nullopt);
        advance(1);
        close(1, 0, c.version);
        EXPECT_EQ(offset(), c.searchFirstLine);

        open(1, "200");
        reply(checkUrl("200"), R"({"date":"9"})");
        reply(pageUrl("200", 1, "9"), dailyPage(kit::Value::array({day("1700000000", 4, "D0")})));
        list->headViewOnClicked(0, "D0");
        advance(1);
        close(-1, 0, c.version);
        EXPECT_EQ(offset(), c.firstDay);
    }
}

TEST_F(ImageListBrowserHandOffTest, AScrollBackPastTheContentShowsTheLastScreenAndSectionsAreThoseHeld) {
    showCategory(6);  // two grid lines: every target lies past the content
    const float viewHeight = list->view()->frame().height();
    list->BannerViewControllerOnClick();
    advance(1);
    list->VelkZBPhotoBrowserDismissFromRow(6, 0);
    EXPECT_EQ(list->collectionView()->contentSize().height, viewHeight);  // raised to the view's height
    EXPECT_EQ(offset(), 20);
    list->dismissViewControllerAnimated(false);
    advance(0.5);

    // A daily section the list does not hold counts only the sections it holds.
    open(1, "200");
    reply(checkUrl("200"), R"({"date":"9"})");
    reply(pageUrl("200", 1, "9"), dailyPage(kit::Value::array({day("1700000000", 4, "D0")}), "1"));
    advance(1);
    list->headViewOnClicked(0, "D0");
    advance(1);
    list->VelkZBPhotoBrowserDismissFromRow(2, 99);
    const float daily = list->collectionView()->contentSize().height;
    EXPECT_EQ(offset(), std::max(daily, viewHeight) - viewHeight + 80);  // the list has ended
    list->dismissViewControllerAnimated(false);
    advance(0.5);
}

TEST_F(ImageListBrowserHandOffTest, AfterClosingTheVisibleThumbnailsLoadAgain) {
    showCategory(6);
    const std::string thumbnail = "http://img.test/t1.jpg";
    const std::size_t before = countOf(thumbnail);
    ASSERT_GE(before, 1u);
    list->BannerViewControllerOnClick();
    advance(1);
    // The browser's closing cancels every picture transfer, the grid's as well.
    list->photoBrowser()->dismissMe();
    advance(1);
    EXPECT_FALSE(browserShows());
    EXPECT_EQ(countOf(thumbnail), before + 1);
}

}  // namespace
}  // namespace talvex::test
