/*
 * Tests two hints that lie over the browser, each a picture that slides down and away when
 * dismissed. A dismissal raises a counter in the user defaults, and once that stands at three the
 * hint is no longer shown; a separate flag there limits it to one showing per launch. The hints
 * differ in counter, flag and way of being dismissed, so a table gives both a common form and lets
 * the same test run over each. Only the slide-down hint is given a delegate here.
 */
#include "PanelsFixture.h"
#include "TutorialViews/TutorialBigPicSlideDownCloseViewController.h"
#include "TutorialViews/TutorialPreviewSlideDownCloseViewController.h"

#include "kit/graphics/Image.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/Recorder.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TapGestureRecognizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

using Direction = kit::TouchSynthesizer::Direction;

kit::UserDefaults& defaults() {
    return kit::UserDefaults::standard();
}

class RecordingHintDelegate : public TutorialBigPicSlideDownCloseViewControllerDelegate,
                              public kit::testing::Recorder {
  public:
    // Notes what holds at the moment of the call, the stored count and whether the hint is still
    // on screen, so a test can check the order of the last steps. The hint is used without a
    // check, so it must be set and alive by then.
    void TutorialBigPicSlideDownCloseViewControllerSlideDownComplete() override {
        record("complete, count " + std::to_string(defaults().integerForKey("NotFirstShowDetailView")) +
               (hint.lock()->view()->superview() ? ", on screen" : ", gone"));
    }
    std::weak_ptr<TutorialBigPicSlideDownCloseViewController> hint;
};

class TapRecorder : public kit::testing::Recorder {
  public:
    void tapped() { record("tap beneath"); }
};

class TutorialViewsTest : public PanelsFixture {
  protected:
    void showSlideDownHint() {
        slideDown = kit::make<TutorialBigPicSlideDownCloseViewController>();
        delegate->hint = slideDown;
        slideDown->setDelegate(delegate);
        layOver(slideDown);
    }
    void showPreviewHint() {
        previewHint = kit::make<TutorialPreviewSlideDownCloseViewController>();
        layOver(previewHint);
    }
    // Each hint's way of being dismissed.
    struct Hint {
        std::string name;
        std::string counter;
        std::function<std::shared_ptr<TutorialSlideDownCloseViewController>(TutorialViewsTest&)> show;
        std::function<void(TutorialViewsTest&)> dismiss;
    };
    // Both hints in one form: how to show it, cast to the base class they share, how to dismiss
    // it, and the key under which its dismissals are counted. The slide-down hint goes by a
    // synthetic swipe, the preview hint by a direct call to closeTutorialView.
    static std::vector<Hint> hints() {
        return {
            {"slide-down", "NotFirstShowDetailView",
             [](TutorialViewsTest& t) {
                 t.showSlideDownHint();
                 return std::static_pointer_cast<TutorialSlideDownCloseViewController>(t.slideDown);
             },
             [](TutorialViewsTest& t) {
                 t.finger.swipe(Direction::Down, {160, 100});
             }},
            {"preview", "NotFirstShowPreviewView",
             [](TutorialViewsTest& t) {
                 t.showPreviewHint();
                 return std::static_pointer_cast<TutorialSlideDownCloseViewController>(t.previewHint);
             },
             [](TutorialViewsTest& t) { t.previewHint->closeTutorialView(); }},
        };
    }

    std::shared_ptr<RecordingHintDelegate> delegate = std::make_shared<RecordingHintDelegate>();
    std::shared_ptr<TutorialBigPicSlideDownCloseViewController> slideDown;
    std::shared_ptr<TutorialPreviewSlideDownCloseViewController> previewHint;
};

TEST_F(TutorialViewsTest, EachPictureIsCentredVerticallyAtItsOwnSize) {
    for (bool fourInch : {false, true}) {
        SCOPED_TRACE(fourInch ? "4-inch" : "3.5-inch");
        useDevice("7.0", fourInch);
        // Centring gives (568 - 200) / 2 = 184 and (480 - 200) / 2 = 140.
        const float y = fourInch ? 184 : 140;  // 320 x 200 points on a 568- or 480-point screen
        auto slide = kit::make<TutorialBigPicSlideDownCloseViewController>();
        auto preview = kit::make<TutorialPreviewSlideDownCloseViewController>();
        EXPECT_EQ(slide->myimageview()->frame(), (kit::Rect{0, y, 320, 200}));
        EXPECT_EQ(slide->myimageview()->image(), kit::Image::named("slidedown"));
        EXPECT_EQ(preview->myimageview()->frame(), (kit::Rect{0, y, 320, 200}));
        EXPECT_EQ(preview->myimageview()->image(), kit::Image::named("previewTutorial"));
    }
}

TEST_F(TutorialViewsTest, ADismissalSlidesThePictureAwayCountsOnceAndTakesTheHintAway) {
    for (const auto& hint : hints()) {
        SCOPED_TRACE(hint.name);
        // Starts the count at 0, which is what a missing key reads as.
        defaults().removeObjectForKey(hint.counter);
        auto shown = hint.show(*this);
        hint.dismiss(*this);
        EXPECT_FALSE(shown->view()->isUserInteractionEnabled());
        // The frame gives the end of the slide at once: 668 is 100 points below the 568-point
        // screen, though the slide has only begun.
        EXPECT_EQ(shown->myimageview()->frame(), (kit::Rect{0, 668, 320, 200}));
        advance(0.2);
        // Already sliding away: a second dismissal changes nothing.
        shown->view()->setUserInteractionEnabled(true);
        // Touches were turned back on by hand just above; otherwise the swipe might not reach the
        // hint, and the test would not show that a closing hint ignores it.
        hint.dismiss(*this);
        EXPECT_EQ(defaults().integerForKey(hint.counter), 0);
        advance(TutorialSlideDownCloseViewController::SlideDuration);
        EXPECT_EQ(defaults().integerForKey(hint.counter), 1);
        EXPECT_FALSE(shown->view()->superview());
        EXPECT_TRUE(shown->view()->isUserInteractionEnabled());
        // Time enough for a second slide to end and be counted, had one been started.
        advance(1);
        EXPECT_EQ(defaults().integerForKey(hint.counter), 1);
    }
    // The slide-down hint tells the browser once, after counting, before it leaves.
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"complete, count 1, on screen"});
}

TEST_F(TutorialViewsTest, AShownHintTakesTouchesAndOnlyADownwardSwipeDismissesIt) {
    auto beneath = kit::make<kit::View>();
    auto recorder = std::make_shared<TapRecorder>();
    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->addTarget(recorder, &TapRecorder::tapped);
    beneath->addGestureRecognizer(tap);
    showSlideDownHint();
    beneath->setFrame(browser->view()->bounds());
    // The view beneath fills the browser and lies at index 0, under the hint, so a tap that the
    // hint let through would be recorded.
    browser->view()->insertSubviewAtIndex(beneath, 0);
    drain();
    finger.tapAt({160, 300});
    finger.swipe(Direction::Left, {250, 300});
    finger.swipe(Direction::Up, {160, 400});
    // Leaves time for a slide to finish, so a wrongly accepted swipe would show as a hint that is
    // gone.
    advance(1);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{});
    EXPECT_TRUE(slideDown->view()->superview());
    EXPECT_FALSE(slideDown->isClosing());
}

TEST_F(TutorialViewsTest, AHintShowsOncePerLaunchUntilDismissedThreeTimes) {
    struct Launch {
        bool dismiss;
        bool shows;
    };
    // Shown and not dismissed keeps its count; the third dismissal ends it.
    const std::vector<Launch> launches{
        {true, true}, {false, true}, {true, true}, {true, true}, {false, false}};
    for (const auto& hint : hints()) {
        SCOPED_TRACE(hint.name);
        const std::string flag =
            hint.name == "preview" ? "resetShowTutorial_preview" : "resetShowTutorial_slidedown";
        auto shouldShow = [&] {
            return hint.name == "preview" ? TutorialPreviewSlideDownCloseViewController::shouldShowNow()
                                          : TutorialBigPicSlideDownCloseViewController::shouldShowNow();
        };
        // Over the first four launches the count goes 1, 1, 2, 3; the fifth finds it at 3 and
        // shows nothing.
        int count = 0;
        for (std::size_t i = 0; i < launches.size(); ++i) {
            SCOPED_TRACE(i);
            defaults().setBool(false, flag);  // as every launch does
            // The question has an effect: a yes sets the launch flag, so it can be asked only once
            // per launch and its answer must be acted on.
            ASSERT_EQ(shouldShow(), launches[i].shows);
            if (!launches[i].shows) continue;
            EXPECT_TRUE(defaults().boolForKey(flag));
            EXPECT_FALSE(shouldShow());  // once per launch
            hint.show(*this);
            if (launches[i].dismiss) {
                hint.dismiss(*this);
                advance(1);
                ++count;
            }
            EXPECT_EQ(defaults().integerForKey(hint.counter), count);
        }
    }
}

}  // namespace
}  // namespace talvex::test
