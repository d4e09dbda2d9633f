/*
 * Drives the picture detail panel the way its browser does: a test makes the panel, fills it for a
 * photo, then answers or fails the request that the fill caused. The size line is read from a file
 * that the helpers plant in the image loader's disk cache, so the planted address has to equal the
 * photo's address. A description that has once arrived is cached by the panel, and a later fill
 * for that id sends no request. The delegate writes its calls down as strings, which take() hands
 * back for comparison in order.
 */
#include "DetailView/DetailViewController.h"
#include "PanelsFixture.h"
#include "PhotoBrowser/VelkZBphoto.h"

#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/render/Painter.h"
#include "kit/storage/AppHome.h"
#include "kit/testing/Recorder.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Toolbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

using Direction = kit::TouchSynthesizer::Direction;
constexpr const char* kPrefix = "http://download.test/download.php?id=";

class RecordingDetailDelegate : public DetailViewControllerDelegate, public kit::testing::Recorder {
  public:
    void DetailViewControllerHided() override { record("hided"); }
    void DetailViewControllerSwipeToDirection(SwipeDirection direction) override {
        // The direction is recorded as its number: the swipe test reads 0 for a swipe to the left
        // and 1 for one to the right.
        record("swipe " + std::to_string(int(direction)));
    }
    void DetailViewControllerShareBtnOnClick(int platform) override {
        record("share " + std::to_string(platform));
    }
};

// The address a picture of the browser is downloaded from.
std::string downloadAddress(const std::string& id) {
    // The id is joined as it stands, without escaping. An id such as a&b=c therefore yields an
    // address with an extra parameter, which the test of the file size uses as a wrong address.
    return kPrefix + id + "&" + PingbackService::sharedPingbackService()->getHRV();
}

// A browser photo as the panel reads it; by default at the address a plain id is downloaded from.
struct FakePhoto {
    std::string id;
    std::shared_ptr<const kit::Image> image;
    // The default reads id, so id has to stay declared above this member: aggregate initialisation
    // fills members in declaration order. FakePhoto{"44", image} gets the address built from 44,
    // while a third argument replaces it.
    std::string address = downloadAddress(id);
    const std::string& pID() const { return id; }
    const std::string& photoURL() const { return address; }
    std::shared_ptr<const kit::Image> underlyingImage() const { return image; }
};

class DetailViewControllerTest : public PanelsFixture {
  protected:
    void makePanel() {
        panel = kit::make<DetailViewController>();
        panel->setDelegate(delegate);
    }
    // A picture of 640 x 1136 pixels that was decoded at a tenth of its size.
    static std::shared_ptr<const kit::Image> decodedSmaller() {
        // The pixel buffer has to hold exactly width times height values. The reduced copy is what
        // the panel receives, so a resolution line of 640 X 1136 shows that the panel reports the
        // original's size and not the 64 points of the copy.
        auto whole = kit::Image::fromPixels(640, 1136, kit::Pixels(640u * 1136u, 0xff336699u));
        return whole->scaledTo({64, 113.6f});
    }
    // The image loader's disk file for the photo's address, bytes long.
    static void cacheFile(const std::string& id, std::size_t bytes) {
        cacheAddress(downloadAddress(id), bytes);
    }
    // The content is filler, since the tests look at the length alone. The folder is created first
    // because the cache may not have written anything yet. ASSERT_TRUE returns from this helper
    // only, not from the calling test, and needs the helper to return void.
    static void cacheAddress(const std::string& address, std::size_t bytes) {
        auto path = kit::ImageLoader::shared()->cache()->diskCachePathForKey(address);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(kit::AppHome::writeAtomically(path, std::string(bytes, 'x')));
    }
    static DetailViewController::Photo loaded(const std::string& id) {
        return {id, downloadAddress(id), decodedSmaller()};
    }
    static DetailViewController::Photo loading(const std::string& id) {
        return {id, downloadAddress(id), nullptr};
    }
    // Passes the fill flag as true. Tests that need it off, or that hand over a photo object
    // instead of this struct, call showDetailViewInfo themselves.
    void fill(const DetailViewController::Photo& photo, const std::string& previous = "",
              const std::string& next = "") {
        panel->showDetailViewInfo(photo, previous, next, true);
        drain();
    }
    // Keeps the part of each detail address between the question mark and "&v=", which leaves out
    // the client's tail. An address ending in ?id=42&detid=&detid1=&v=1 is returned as
    // "id=42&detid=&detid1=".
    std::vector<std::string> detailRequests() const {
        std::vector<std::string> requests;
        for (const auto& url : requestedAddresses())
            if (url.starts_with("http://content.test/get_detail_iphone.php?"))
                requests.push_back(url.substr(url.find('?') + 1, url.find("&v=") - url.find('?') - 1));
        return requests;
    }
    // Description, size, resolution and whether the spinner turns.
    std::vector<std::string> texts() const {
        // The order of the four strings matters, as the tests compare the whole vector at once.
        return {panel->briefLabel()->text(), panel->sizeLabel()->text(), panel->resolutionLabel()->text(),
                panel->selfActivity()->isAnimating() ? "turning" : "still"};
    }

    std::shared_ptr<RecordingDetailDelegate> delegate = std::make_shared<RecordingDetailDelegate>();
    std::shared_ptr<DetailViewController> panel;
};

TEST_F(DetailViewControllerTest, TheInformationAreaFillsTheBottomOfEachScreenOnEachSystem) {
    struct Case {
        std::string version;
        bool fourInch;
        float top, height;
    };
    // The top is the screen height less the 200 points of the information area: 480 - 200 = 280
    // and 568 - 200 = 368. The label and button positions below are derived from the same two
    // numbers.
    const std::vector<Case> cases{
        {"6.1", false, 280, 480}, {"6.1", true, 368, 568}, {"7.0", false, 280, 480}, {"7.0", true, 368, 568}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + (c.fourInch ? " 4-inch" : " 3.5-inch"));
        useDevice(c.version, c.fourInch);
        makePanel();
        auto view = panel->view();
        EXPECT_EQ(view->frame(), (kit::Rect{0, 0, 320, c.height}));
        // The first subview lies behind its siblings, so this is the backdrop of the labels and
        // buttons.
        auto background = view->subviews().front();
        EXPECT_EQ(background->frame(), (kit::Rect{0, c.top, 320, 200}));
        if (c.version == "7.0") {
            auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(background);
            // Stops here on a wrong type, because the next lines dereference the pointer.
            ASSERT_TRUE(toolbar);
            EXPECT_TRUE(toolbar->isTranslucent());
            EXPECT_EQ(toolbar->tintColor(), (kit::Color{0.5f, 0.5f, 0.5f, 0.8f}));
            EXPECT_EQ(view->backgroundColor(), kit::Color::white().withAlpha(0));
        } else {
            EXPECT_FALSE(std::dynamic_pointer_cast<kit::Toolbar>(background));
            EXPECT_EQ(background->backgroundColor(), kit::Color::white());
            EXPECT_EQ(background->alpha(), 0.48f);
        }
        EXPECT_EQ(panel->briefLabel()->frame(), (kit::Rect{20, c.top + 5, 285, 80}));
        EXPECT_EQ(panel->briefLabel()->numberOfLines(), 0);
        EXPECT_EQ(panel->sizeLabel()->frame(), (kit::Rect{20, c.top + 95, 120, 25}));
        EXPECT_EQ(panel->sizeLabel()->textColor(), kit::Color::fromRGB(80, 80, 80));
        EXPECT_EQ(panel->resolutionLabel()->frame(), (kit::Rect{170, c.top + 95, 200, 25}));
        EXPECT_EQ(panel->sinaWeiboBtn()->frame(), (kit::Rect{45, c.height - 60, 50, 50}));
        EXPECT_EQ(panel->weixinBtn()->frame(), (kit::Rect{135, c.height - 60, 50, 50}));
        EXPECT_EQ(panel->weixinFriend_Btn()->frame(), (kit::Rect{225, c.height - 60, 50, 50}));
        EXPECT_EQ(panel->weixinFriend_Btn()->imageForState(kit::ControlStateHighlighted),
                  kit::Image::named("info_weixinFbtn_h"));
        EXPECT_EQ(panel->selfActivity()->center(), (kit::Point{45, c.top + 25}));
        EXPECT_FALSE(panel->selfActivity()->isAnimating());
    }
}

// A unit changes only above its limit: 1000 is still written in bytes, and 1001 is the first in
// KB. Two decimals are rounded, so 999999 bytes, or 999.999 KB, reads 1000.00 KB.
TEST_F(DetailViewControllerTest, SizesAreWrittenInDecimalUnits) {
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {0, "0 bytes"},         {1000, "1000 bytes"}, {1001, "1.00 KB"},    {1500, "1.50 KB"},
        {999999, "1000.00 KB"}, {1000001, "1.00 MB"}, {1234567, "1.23 MB"}, {2500000, "2.50 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(DetailViewController::convertbyteToKB_MB(bytes), text) << bytes;
}

TEST_F(DetailViewControllerTest, ALoadedPictureShowsItsOwnSizeItsFileAndItsDescription) {
    makePanel();
    cacheFile("42", 2500000);
    fill(loaded("42"), "41", "");
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"加载中...", "大小:2.50 MB", "分辨率:640 X 1136", "turning"}));
    // The previous picture's id, 41, was passed to the fill but does not appear in the query.
    EXPECT_EQ(detailRequests(), std::vector<std::string>{"id=42&detid=&detid1="});
    answerLast(R"({"1":"海边的风","detid":"d42"})");
    EXPECT_EQ(texts(), (std::vector<std::string>{"海边的风", "大小:2.50 MB", "分辨率:640 X 1136", "still"}));

    // Now cached: it shows at once, with no request.
    fill(loaded("42"));
    EXPECT_EQ(panel->briefLabel()->text(), "海边的风");
    EXPECT_FALSE(panel->selfActivity()->isAnimating());
    // Still the one request from the first fill, which shows that the second took its text from
    // the cache.
    EXPECT_EQ(detailRequests().size(), 1u);

    // A picture whose file the loader has not written: 0 bytes.
    fill(loaded("43"));
    EXPECT_EQ(panel->sizeLabel()->text(), "大小:0 bytes");
}

TEST_F(DetailViewControllerTest, FromSystem7TheGreyLinesReadClearlyOnTheBarOverTheDarkBrowser) {
    // Relative luminance of an sRGB grey or colour, and the contrast of two luminances.
    const auto luminance = [](std::uint32_t argb) {
        double sum = 0;
        // The weights add up to 1, so a grey has the luminance of any one of its channels after
        // the conversion below.
        for (auto [shift, weight] : {std::pair{16, 0.2126}, {8, 0.7152}, {0, 0.0722}}) {
            // The shift binds tighter than the mask: 0xFF505050 >> 8 & 0xFF gives 0x50, that is
            // 80, and 80 / 255 is about 0.314.
            double c = double(argb >> shift & 0xFF) / 255;
            sum += weight * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    useDevice("7.0", true);
    makePanel();
    auto browserView = kit::make<kit::View>(kit::Rect{0, 0, 320, 568});
    browserView->setBackgroundColor(kit::Color::black());
    // The panel is drawn over black because its own view is transparent from system 7 on; the
    // bar's final colour depends on what lies beneath it.
    browserView->addSubview(panel->view());
    // A point of the information area that nothing but the bar covers.
    const std::uint32_t bar = kit::Painter::snapshotView(*browserView, 1)->pixelAt(310, 450);
    const double text = luminance(0xFF505050);  // the size and resolution lines' RGB 80, 80, 80
    // The text's luminance is about 0.080, so the bar needs about 0.536 to reach 4.5. The bar is
    // the numerator, hence a bar darker than the text gives less than 1 and fails too.
    EXPECT_GE((luminance(bar) + 0.05) / (text + 0.05), 4.5) << std::hex << bar;
}

TEST_F(DetailViewControllerTest, TheSizeIsThatOfTheFileThePhotoWasDownloadedFrom) {
    makePanel();
    // Addresses the id would give, escaped or not, lead to files of another size.
    const std::string id = "a&b=c";
    // Both addresses made from the id lead to 2500 bytes and the photo's own leads to 1500. A
    // panel that rebuilt the address from the id would therefore show 2.50 KB.
    cacheAddress(downloadAddress(id), 2500);
    cacheAddress(std::make_shared<VelkZBphoto>(id)->photoURL(), 2500);
    const std::string downloadedFrom = "http://mirror.test/full/a%26b%3Dc.jpg";
    cacheAddress(downloadedFrom, 1500);
    panel->showDetailViewInfo(std::make_shared<FakePhoto>(FakePhoto{id, decodedSmaller(), downloadedFrom}),
                              "", "", false);
    EXPECT_EQ(panel->sizeLabel()->text(), "大小:1.50 KB");
}

TEST_F(DetailViewControllerTest, APictureStillLoadingShowsPlaceholdersAndAsksNothing) {
    makePanel();
    // Stale text, so that the placeholder seen below must come from the fill.
    panel->briefLabel()->setText("old");
    fill(loading("42"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"加载中...", "大小:...", "分辨率:...", "still"}));
    // Without the fill flag the description stays; without an id nothing is asked.
    panel->briefLabel()->setText("kept");
    panel->showDetailViewInfo(loaded("42"), "", "", false);
    fill(loaded(""));
    drain();
    EXPECT_EQ(detailRequests(), std::vector<std::string>{});
    EXPECT_EQ(panel->resolutionLabel()->text(), "分辨率:640 X 1136");

    // The browser's own photo, or none.
    panel->showDetailViewInfo(std::shared_ptr<FakePhoto>(), "", "", true);
    panel->showDetailViewInfo(std::make_shared<FakePhoto>(FakePhoto{"44", decodedSmaller()}), "43", "45",
                              true);
    drain();
    // The neighbours 43 and 45 leave no trace in the query: both detid parameters stay empty.
    EXPECT_EQ(detailRequests(), std::vector<std::string>{"id=44&detid=&detid1="});
}

TEST_F(DetailViewControllerTest, AFailedOrMalformedAnswerSaysSo) {
    // The lambdas run later, once the loop has filled the panel, since each of them ends the
    // request that is last at that time.
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"unreachable", [this] { failLast(); }},
        {"not an object", [this] { answerLast("[1]"); }},
        {"not JSON", [this] { answerLast("<html>"); }},
    };
    makePanel();
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        // The same id in each round: a failure must not be cached, or the next fill would have no
        // new request for end() to finish.
        fill(loaded("9"));
        end();
        EXPECT_EQ(panel->briefLabel()->text(), "加载失败");
        EXPECT_FALSE(panel->selfActivity()->isAnimating());
    }
}

TEST_F(DetailViewControllerTest, AnotherPictureNeverShowsTheDescriptionOfTheOneBefore) {
    struct Case {
        std::string name;
        std::function<void()> moveOn;
        std::string brief;
    };
    const std::vector<Case> cases{
        {"a page change to a picture still loading", [this] { panel->resetDetailInfo(); }, "加载中..."},
        {"a fill for a picture still loading", [this] { fill(loading("2")); }, "加载中..."},
        {"a fill for a picture already described", [this] { fill(loaded("3")); }, "三"},
    };
    makePanel();
    // "3" is in the shared cache.
    fill(loaded("3"));
    answerLast(R"({"1":"三"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(loaded("1"));
        // The index of the request for picture 1 is taken before moving on, so the late answer
        // below reaches that request even if moving on sends another.
        auto pending = requestedAddresses().size() - 1;
        c.moveOn();
        // The answer arrives after the panel has turned to another picture. It must neither
        // replace the text nor leave the spinner turning.
        answer(pending, R"({"1":"一"})");
        EXPECT_EQ(panel->briefLabel()->text(), c.brief);
        EXPECT_FALSE(panel->selfActivity()->isAnimating());
    }
    // The picture that loaded later asks afresh and shows its own.
    fill(loaded("2"));
    answerLast(R"({"1":"二"})");
    EXPECT_EQ(panel->briefLabel()->text(), "二");
}

TEST_F(DetailViewControllerTest, ShareButtonsReportAndATapElsewhereSlidesThePanelAway) {
    makePanel();
    layOver(panel);
    // The panel covers the whole browser, which lets the tap at height 100, far above the
    // information area, land on it.
    panel->view()->setFrame(browser->view()->bounds());
    drain();
    finger.tap(*panel->sinaWeiboBtn());
    finger.tap(*panel->weixinBtn());
    finger.tap(*panel->weixinFriend_Btn());
    finger.swipe(Direction::Left, {250, 450});
    advance(1);
    finger.swipe(Direction::Right, {50, 450});
    advance(1);
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"share 0", "share 1", "share 2", "swipe 0", "swipe 1"}));
    EXPECT_TRUE(panel->view()->superview());

    // The transparent part above the information area counts as the panel.
    finger.tapAt({160, 100});
    // The delegate hears of the closing at the tap, before the slide has ended. The frame already
    // holds its final place below the screen, while the view leaves its parent only when the full
    // duration has passed.
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"hided"});
    EXPECT_EQ(panel->view()->frame(), (kit::Rect{0, 568, 320, 568}));
    advance(DetailViewController::SlideOutDuration / 2);
    EXPECT_TRUE(panel->view()->superview());
    advance(DetailViewController::SlideOutDuration / 2);
    EXPECT_FALSE(panel->view()->superview());
    // None of the shares, swipes or the closing above sends a ping from the panel itself.
    EXPECT_EQ(takePings(), std::vector<std::string>{});
}

TEST_F(DetailViewControllerTest, TwoFingersOrAPanelNotShowingDoNothing) {
    makePanel();
    layOver(panel);
    finger.tapAt({160, 100}, 2);
    advance(1);
    EXPECT_TRUE(panel->view()->superview());
    panel->view()->removeFromSuperview();
    // The handler is called directly, as a finger cannot reach a view that is off the screen.
    // Without a superview it must not report a closing.
    panel->singleTapHandler(*panel->view()->gestureRecognizers().front());
    EXPECT_EQ(delegate->take(), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvex::test
