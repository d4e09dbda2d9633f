/*
 * Checks the full-screen preview, which stacks a home screen mock-up and a lock screen mock-up and
 * shows one at a time. The tests follow three paths: the device settings into the layers and
 * pictures, taps into a cross-fade plus a usage ping, and swipes into the delegate. Touches and
 * fades run on virtual time, so a test advances the clock and then reads the layer states, the
 * recorded delegate lines and the pings.
 */
#include "PanelsFixture.h"
#include "PhotoBrowser/ScreenPreview/PreviewViewController.h"

#include "kit/graphics/Image.h"
#include "kit/testing/Recorder.h"
#include "kit/ui/ImageView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvex::test {
namespace {

using Direction = kit::TouchSynthesizer::Direction;

class RecordingPreviewDelegate : public PreviewViewControllerDelegate, public kit::testing::Recorder {
  public:
    // The direction is written as its number, so the expectations below depend on the enum's
    // order: left is 0 and right is 1.
    void PreviewViewControllerSwipToDirection(SwipeDirection direction) override {
        record("swipe " + std::to_string(int(direction)));
    }
};

class PreviewViewControllerTest : public PanelsFixture {
  protected:
    // Opened over the browser as the browser opens it: the home screen at once.
    void open() {
        preview = kit::make<PreviewViewController>();
        preview->setDelegate(delegate);
        preview->setPicID("7");
        layOver(preview);
        // A new controller has both layers at alpha 0 but not hidden, which state() calls "clear".
        // These two calls bring it to "shown/hidden".
        preview->showDesktopView(true, false);
        preview->showlockView(false, false);
    }
    static std::string state(const kit::View& layer) {
        // The order of the checks matters: a hidden layer is never reported as fading. "hidden?"
        // marks one hidden with its alpha left above 0, and "clear" stands for any alpha but 1 on
        // a visible, still layer.
        if (layer.isHidden()) return layer.alpha() == 0 ? "hidden" : "hidden?";
        if (layer.hasRunningAnimations()) return "fading";
        return layer.alpha() == 1 ? "shown" : "clear";
    }
    // The home screen's state and the lock screen's.
    std::string states() const { return state(*preview->desktopView()) + "/" + state(*preview->lockView()); }

    std::shared_ptr<RecordingPreviewDelegate> delegate = std::make_shared<RecordingPreviewDelegate>();
    std::shared_ptr<PreviewViewController> preview;
};

TEST_F(PreviewViewControllerTest, TheMockUpsStretchToEachScreenWithEachSystemsPictures) {
    struct Case {
        std::string version;
        bool fourInch;
        float height;
        std::string desktop, lock;
    };
    // The system version picks the pictures and the screen size picks the height; the cap insets
    // are the same in all four cases.
    const std::vector<Case> cases{
        {"6.1", false, 480, "desktop_bg_top", "lock_top"},
        {"6.1", true, 568, "desktop_bg_top", "lock_top"},
        {"7.0", false, 480, "desktop_bg_top_7", "lock_top_7"},
        {"7.0", true, 568, "desktop_bg_top_7", "lock_top_7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + (c.fourInch ? " 4-inch" : " 3.5-inch"));
        // Set before the controller is made, so that both its construction and the loading of its
        // view see this device.
        useDevice(c.version, c.fourInch);
        auto made = kit::make<PreviewViewController>();
        const auto& layers = made->view()->subviews();
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(layers[0], made->desktopView());
        EXPECT_EQ(layers[1], made->lockView());
        for (const auto& [layer, picture] :
             {std::pair{made->desktopView(), c.desktop}, {made->lockView(), c.lock}}) {
            EXPECT_EQ(layer->frame(), (kit::Rect{0, 0, 320, c.height}));
            EXPECT_EQ(layer->alpha(), 0);
            EXPECT_FALSE(layer->isHidden());
            auto mockUp = std::dynamic_pointer_cast<kit::ImageView>(layer->subviews().at(0));
            ASSERT_TRUE(mockUp);
            EXPECT_EQ(mockUp->frame(), (kit::Rect{0, 0, 320, c.height}));
            ASSERT_TRUE(mockUp->image());
            EXPECT_EQ(mockUp->image()->origin(), picture);
            EXPECT_EQ(mockUp->image()->capInsets(), (kit::EdgeInsets{370, 0, 300, 0}));
        }
        EXPECT_EQ(made->view()->backgroundColor(), kit::Color::clear());
    }
}

TEST_F(PreviewViewControllerTest, TapsCrossFadeBetweenTheMockUpsAndReportEachSwitch) {
    open();
    EXPECT_EQ(states(), "shown/hidden");
    std::vector<std::string> log;
    // Logs the states first and then the pings taken since the last note, so each ping stands
    // under the step that caused it.
    auto note = [&](const std::string& what) {
        log.push_back(what + ": " + states());
        for (const auto& ping : takePings()) log.push_back(ping);
    };
    finger.tapAt({160, 300});
    note("tap");
    advance(0.3);
    // At 0.3 s both layers are still animating. After 0.3 s more the fade is over, which shows
    // that the ignored tap neither restarted it nor queued a second switch.
    finger.tapAt({160, 300});  // within the fade: nothing
    note("tap during the fade");
    advance(0.3);
    note("after the fade");
    finger.tapAt({160, 300});
    note("tap");
    advance(0.6);
    note("after the fade");
    EXPECT_EQ(log, (std::vector<std::string>{
                       "tap: fading/fading",
                       "tolockscreen.gif?wp_id=7",
                       "tap during the fade: fading/fading",
                       "after the fade: hidden/shown",
                       "tap: fading/fading",
                       "tomainscreen.gif?wp_id=7",
                       "after the fade: shown/hidden",
                   }));

    // No picture id: the mock-ups still switch, unreported.
    preview->setPicID(std::nullopt);
    // Had this tap counted, the next one would switch back and the states would read
    // "shown/hidden". The expected "hidden/shown" proves exactly one switch.
    finger.tapAt({160, 300}, 2);  // two fingers: not a tap of the preview
    advance(1);
    finger.tapAt({160, 300});
    advance(1);
    EXPECT_EQ(states(), "hidden/shown");
    EXPECT_EQ(takePings(), std::vector<std::string>{});
}

TEST_F(PreviewViewControllerTest, ReopeningDuringAFadeKeepsTheHomeScreenShown) {
    open();
    finger.tapAt({160, 300});
    advance(0.2);
    preview->showDesktopView(true, false);
    preview->showlockView(false, false);
    // The wait outlasts the interrupted fade, so a completion left over from it that still hid the
    // home screen would show up here.
    advance(1);
    EXPECT_EQ(states(), "shown/hidden");
}

TEST_F(PreviewViewControllerTest, SwipesAskTheBrowserToPage) {
    open();
    finger.swipe(Direction::Left, {250, 300});
    advance(1);
    finger.swipe(Direction::Right, {50, 300});
    advance(1);
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"swipe 0", "swipe 1"}));
    // A swipe must not pass for a tap as well, which would have switched the mock-ups.
    EXPECT_EQ(states(), "shown/hidden");
    // The fixture still holds the recorder, so it can show that nothing reaches it once it is
    // detached.
    preview->setDelegate({});
    finger.swipe(Direction::Left, {250, 300});
    advance(1);
    EXPECT_EQ(delegate->take(), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvex::test
