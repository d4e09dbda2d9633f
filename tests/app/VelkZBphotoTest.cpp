/*
 * Checks a wallpaper photo in the plain photo browser: how its address is built, what its page
 * shows while loading, after loading and after a failure, and where a second load comes from. The
 * fixture puts photos made from ids into the list and shows a browser on one of them, which starts
 * a request. The tests then answer or fail that request and look at the page again.
 */
#include "PhotoBrowser/DemoPhotoLoadingView.h"
#include "PhotoBrowser/VelkZBphoto.h"
#include "ZBPhotoBrowserFixture.h"

#include "HTTPService/PingbackService.h"

#include "kit/base/Settings.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

namespace talvex::test {
namespace {

class VelkZBphotoTest : public PhotoBrowserEnvironment {
  protected:
    // Builds the expected address from the current settings and the service's own tail, so the
    // tests hold for whatever values these have.
    std::string addressOf(const std::string& id) {
        return kit::Settings::current().downloadPrefix() + id + "&" +
               PingbackService::sharedPingbackService()->getHRV();
    }
    void openWallpapers(const std::vector<std::string>& ids, unsigned index) {
        for (const auto& id : ids) list->photos.push_back(std::make_shared<VelkZBphoto>(id));
        browser = kit::make<ZBPhotoBrowser>(list, list);
        browser->view();
        browser->setInitialPageIndex(index);
        show(browser);
    }
    // Finds the loading view by its tag in the page. The result is null when no view has the tag
    // or when the view is of another type, so callers check it before use.
    std::shared_ptr<DemoPhotoLoadingView> loadingViewOf(unsigned index) {
        return std::dynamic_pointer_cast<DemoPhotoLoadingView>(page(index)->viewWithTag(35271));
    }
};

std::string pictureName(const std::shared_ptr<const kit::Image>& image) {
    return image ? image->origin() : "<none>";
}

TEST_F(VelkZBphotoTest, AWallpaperIsAddressedByItsIdAndKnowsNoPlaceUntilTheListSetsIt) {
    VelkZBphoto photo("12345");
    EXPECT_EQ(photo.pID(), "12345");
    EXPECT_EQ(photo.root_site(), kit::Settings::current().downloadPrefix());
    EXPECT_EQ(photo.photoURL(), addressOf("12345"));
    // -1 in row and section marks a photo that the list has not placed yet.
    EXPECT_EQ(photo.photoRow(), -1);
    EXPECT_EQ(photo.photoSection(), -1);
    EXPECT_FALSE(photo.isHeader());

    // An id from the server cannot add parameters to the address.
    VelkZBphoto hostile("1&cate_id=9#x");
    // "&", "=" and "#" inside the id become %26, %3D and %23. The last "&" is the address's own
    // separator and stays as it is.
    EXPECT_EQ(hostile.photoURL(), kit::Settings::current().downloadPrefix() + "1%26cate_id%3D9%23x&" +
                                      PingbackService::sharedPingbackService()->getHRV());
}

TEST_F(VelkZBphotoTest, ItsPageShowsThePlaceholderWithASpinnerThenThePicture) {
    openWallpapers({"7"}, 0);
    EXPECT_EQ(lastAddress(), addressOf("7"));
    auto loading = loadingViewOf(0);
    ASSERT_NE(loading, nullptr);
    // One loading view per photo.
    EXPECT_EQ(list->photos[0]->photoLoadingView(), loading);
    EXPECT_EQ(loading->backgroundColor(), kit::Color::white());
    auto placeholder = loading->loadingImageView()->image();
    EXPECT_EQ(pictureName(placeholder), "big_photo_placeholder");
    // Top and bottom insets of 160 and 100 keep those bands unstretched when the picture fills the
    // 568 points of height.
    EXPECT_EQ(placeholder->capInsets(), (kit::EdgeInsets{160, 0, 100, 0}));
    EXPECT_EQ(loading->loadingImageView()->frame(), (kit::Rect{0, 0, 320, 568}));
    ASSERT_NE(loading->indicator(), nullptr);
    EXPECT_TRUE(loading->indicator()->isAnimating());
    EXPECT_EQ(loading->indicator()->color(), kit::Color::gray());
    EXPECT_EQ(loading->indicator()->activityIndicatorViewStyle(),
              kit::ActivityIndicatorViewStyle::WhiteLarge);

    answerLast(pictureBytes(640, 1136), 200, "image/png");
    // The loading view has to leave the page once the picture is there, so its tag no longer finds
    // anything.
    EXPECT_EQ(page(0)->viewWithTag(35271), nullptr);
    // A 640 x 1136 picture fits the 320 x 568 page at 320 / 640 = 0.5, which gives the content
    // size below.
    EXPECT_EQ(page(0)->zoomScale(), 0.5f);
    EXPECT_EQ(page(0)->contentSize(), (kit::Size{320, 568}));
}

TEST_F(VelkZBphotoTest, AFailedDownloadShowsTheErrorPictureAndNoReload) {
    openWallpapers({"7", "8"}, 0);
    failLast(kit::ErrorCode::kCannotConnectToHost);
    auto loading = loadingViewOf(0);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(pictureName(loading->loadingImageView()->image()), "big_photo_error_placeholder");
    EXPECT_EQ(loading->loadingImageView()->image()->capInsets(), (kit::EdgeInsets{160, 0, 100, 0}));
    EXPECT_FALSE(loading->indicator()->isAnimating());
    // Looks for a button of any kind among the direct subviews, as a reload would need one.
    for (const auto& view : loading->subviews())
        EXPECT_EQ(std::dynamic_pointer_cast<kit::Button>(view), nullptr);
    // Paging goes on.
    browser->changeToPageAtIndex(1);
    advance(1);
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    EXPECT_EQ(lastAddress(), addressOf("8"));
}

TEST_F(VelkZBphotoTest, APictureLoadedBeforeComesFromTheLoadersCache) {
    openWallpapers({"7"}, 0);
    answerLast(pictureBytes(640, 1136), 200, "image/png");
    auto photo = list->photos[0];
    // The photo gives up its picture here, so the one it has after loading again must have come
    // from elsewhere.
    photo->unloadUnderlyingImage();
    EXPECT_EQ(photo->underlyingImage(), nullptr);
    photo->loadUnderlyingImageAndNotify();
    advance(1);
    EXPECT_NE(photo->underlyingImage(), nullptr);
    // Still the single request of the first load, which proves that the second one did not use the
    // network.
    EXPECT_EQ(requestedAddresses().size(), 1u);
}

}  // namespace
}  // namespace talvex::test
