/*
 * Checks the banner's layout, how its picture and caption change as addresses are set, and what a
 * tap does. The constructor puts a fresh controller's view in the fixture's window; pictures
 * arrive when a test answers or fails their requests, and taps come from the fixture's finger.
 * Usage reports are read back from the requested addresses, so their number can be compared with
 * the clicks the delegate records.
 */
#include "BannerView/BannerViewController.h"
#include "BannerView/BannerViewControllerDelegate.h"
#include "ListViewsFixture.h"

#include "kit/testing/Recorder.h"
#include "kit/ui/ImageView.h"

#include <gtest/gtest.h>

namespace talvex::test {
namespace {

class BannerViewControllerTest : public ListViewsFixture {
  protected:
    BannerViewControllerTest() {
        banner = kit::make<BannerViewController>();
        // Covers y 64 to 319 of the window, so the taps at 80, 250 and 300 land inside it.
        banner->view()->setFrame({0, 64, 320, 255});
        window->addSubview(banner->view());
        drain();
    }

    // Every usage report sent so far, in order.
    std::vector<std::string> reports() const {
        std::vector<std::string> urls;
        for (const auto& url : requestedAddresses())
            if (url.starts_with("http://ping.test/")) urls.push_back(url);
        return urls;
    }

    // Writes down how many reports were sent when each click arrived.
    struct Clicks : BannerViewControllerDelegate, kit::testing::Recorder {
        explicit Clicks(BannerViewControllerTest& test) : test(test) {}
        // The count is taken during the call, so a report sent after its click would show as a
        // number one too low.
        void BannerViewControllerOnClick() override { record(std::to_string(test.reports().size())); }
        BannerViewControllerTest& test;
    };

    std::shared_ptr<BannerViewController> banner;
};

TEST_F(BannerViewControllerTest, ThePictureThenTheCaptionBelowItsTop) {
    auto view = banner->view();
    EXPECT_EQ(view->backgroundColor(), kit::Color::green());
    // Asserted, since the next two lines index into the list.
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews()[0], banner->bannerImageView());
    EXPECT_EQ(view->subviews()[1], banner->bannerImageTxtView());
    EXPECT_EQ(banner->bannerImageView()->frame(), (kit::Rect{0, 0, 320, 255}));
    // 43.5 + 211.5 = 255, so the caption ends level with the picture's bottom edge.
    EXPECT_EQ(banner->bannerImageTxtView()->frame(), (kit::Rect{0, 43.5f, 320, 211.5f}));
    EXPECT_TRUE(isPicture(banner->bannerImageView()->image(), "banner_placeholder"));
    EXPECT_FALSE(banner->bannerImageTxtView()->image());
}

TEST_F(BannerViewControllerTest, PicturesLoadFromTheirAddressesUnchanged) {
    const std::string picture = "http://img.test/banner.jpg?v=1";
    const std::string caption = "http://img.test/banner_txt.png";
    banner->bannerImageViewURL(picture);
    banner->bannerImageTxtViewURL(caption);
    drain();
    answerPicture(picture);
    // Answered in another size than the first picture, so the widths 4 and 2 show that each landed
    // in its own view.
    answerPicture(caption, 2, 2);
    EXPECT_EQ(banner->bannerImageView()->image()->pixelWidth(), 4);
    EXPECT_EQ(banner->bannerImageTxtView()->image()->pixelWidth(), 2);

    // The next category: the placeholder and no caption at once, and again when loading fails.
    const std::string other = "http://img.test/banner2.jpg";
    banner->bannerImageViewURL(other);
    banner->bannerImageTxtViewURL("http://img.test/txt2.png");
    // Checked before drain(), so the old pictures must be gone as soon as the setters return, not
    // when the new requests end.
    EXPECT_TRUE(isPicture(banner->bannerImageView()->image(), "banner_placeholder"));
    EXPECT_FALSE(banner->bannerImageTxtView()->image());
    drain();
    failPicture(other);
    failPicture("http://img.test/txt2.png");
    EXPECT_TRUE(isPicture(banner->bannerImageView()->image(), "banner_placeholder"));
    EXPECT_FALSE(banner->bannerImageTxtView()->image());

    // A restarted list empties the banner.
    banner->setBannerID("");
    banner->bannerImageViewURL("");
    banner->bannerImageTxtViewURL("");
    drain();
    EXPECT_TRUE(isPicture(banner->bannerImageView()->image(), "banner_placeholder"));
    EXPECT_FALSE(banner->bannerImageTxtView()->image());
}

TEST_F(BannerViewControllerTest, AOneFingerTapIsReportedThenToldToTheDelegate) {
    banner->setBannerID("5521");
    finger.tapAt({160, 80});  // no delegate: the report still goes out
    auto clicks = std::make_shared<Clicks>(*this);
    banner->setDelegate(clicks);
    // This tap must leave neither a report nor a click: the expected lists below have no entry for
    // it.
    finger.tapAt({160, 300}, 2);
    finger.tapAt({160, 80});  // on the caption's top band
    banner->setBannerID("");
    finger.tapAt({160, 250});
    drain();
    EXPECT_EQ(reports(),
              (std::vector<std::string>{ping("catebanner.gif?wp_id=5521&"),
                                        ping("catebanner.gif?wp_id=5521&"), ping("catebanner.gif?wp_id=&")}));
    // The first report went out before there was a delegate, so the first click finds two sent and
    // the second three.
    EXPECT_EQ(clicks->events, (std::vector<std::string>{"2", "3"}));
}

}  // namespace
}  // namespace talvex::test
