/*
 * Tests a top bar with a search button, a catalog button, a title and a tip strip, laid over a
 * list's screen. A test makes a bar with makeBar, drives it by synthetic taps or by showTip, and
 * reads the result from the recording delegate or from the strip's state. Tips run on the
 * fixture's virtual clock, so the timing tests name moments on it instead of waiting. One delegate
 * serves every bar made within a test.
 */
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"

#include "ImageListView_time/TopNavigationView/TipViewController.h"
#include "kit/base/DeviceProfile.h"
#include "kit/graphics/Image.h"
#include "kit/testing/Recorder.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

class RecordingTopDelegate : public TopNavigationDelegate, public kit::testing::Recorder {
  public:
    void toSearchBtnOnClick() override { record("search"); }
    void toCatalogBtnOnClick() override { record("catalog"); }
};

// Gives a missing picture a name of its own, so that a comparison with an expected name fails with
// a readable difference instead of reading through a null pointer.
std::string pictureName(const std::shared_ptr<const kit::Image>& image) {
    return image ? image->origin() : "<none>";
}

class TopNavigationViewControllerTest : public kit::testing::ScreenEnvironment {
  protected:
    // A bar laid over a list's screen, as the list lays it.
    void makeBar() {
        bar = kit::make<TopNavigationViewController>();
        bar->setDelegate(delegate);
        auto list = kit::make<kit::ViewController>();
        show(list);
        list->view()->addSubview(bar->view());
        drain();
    }
    std::shared_ptr<kit::View> strip() const { return bar->tipVC()->view(); }
    // What the strip shows now: hidden, opaque, clear, or fading between the two.
    std::string stripState() const {
        // Hidden is asked first because it is independent of opacity: a new strip is hidden with
        // alpha 1 and would otherwise read as opaque.
        if (strip()->isHidden()) return "hidden";
        // The opacity on screen at this moment; alpha is the value set, which does not tell how
        // far a running fade has come.
        float alpha = strip()->presentationAlpha();
        if (alpha >= 0.999f) return "opaque";
        if (alpha <= 0.001f) return "clear";
        return "fading";
    }
    // Moves virtual time to t and notes the strip's state there.
    std::string at(double t) {
        // t is a moment on the clock, not a duration, so a series must be in rising order: after
        // 2.49, at(2.51) advances by only 0.02 s.
        advance(t - now());
        return stripState();
    }

    std::shared_ptr<RecordingTopDelegate> delegate = std::make_shared<RecordingTopDelegate>();
    std::shared_ptr<TopNavigationViewController> bar;
};

TEST_F(TopNavigationViewControllerTest, TheBarIsLaidOutForEachSystemVersion) {
    struct Case {
        std::string version;
        float topArea;
        kit::Rect search, catalog, title;
    };
    // On 7.0 the top area is 72 points high instead of 43.5, and the title keeps its size but
    // moves down 26 points, from 10 to 36. With the 35 points of the strip the whole bar is 107
    // points high, against 78.5 on 6.1.
    const std::vector<Case> cases{
        {"6.1", 43.5f, {5.5f, -1, 47.5f, 47.5f}, {270.5f, -2, 47.5f, 47.5f}, {50, 10, 220, 30}},
        {"7.0", 72, {5.5f, 26, 47.5f, 47.5f}, {270.5f, 26, 47.5f, 47.5f}, {50, 36, 220, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        setSystemVersion(c.version);
        makeBar();
        EXPECT_FLOAT_EQ(bar->topArea(), c.topArea);
        EXPECT_FLOAT_EQ(bar->tipViewHeight(), 35);
        EXPECT_EQ(bar->view()->frame(), (kit::Rect{0, 0, 320, c.topArea + 35}));
        EXPECT_EQ(bar->view()->backgroundColor(), kit::Color::clear());

        // Later subviews lie on top, so the order checked below puts the background lowest and the
        // strip above all else. The size is asserted before any index is used, since a shorter
        // list would be read past its end.
        const auto& views = bar->view()->subviews();
        ASSERT_EQ(views.size(), 5u);
        EXPECT_EQ(views[0]->frame(), (kit::Rect{0, 0, 320, c.topArea}));
        // The background differs in class between the versions; a cast to the wrong one yields
        // null, and the assertion after it stops the test before the pointer is used.
        if (c.version == "6.1") {
            auto background = std::dynamic_pointer_cast<kit::ImageView>(views[0]);
            ASSERT_TRUE(background);
            EXPECT_EQ(pictureName(background->image()), "topbg-big");
            EXPECT_FLOAT_EQ(background->alpha(), 0.8f);
        } else {
            auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(views[0]);
            ASSERT_TRUE(toolbar);
            EXPECT_TRUE(toolbar->isTranslucent());
            EXPECT_EQ(toolbar->tintColor(), kit::Color::black().withAlpha(0.2f));
            EXPECT_EQ(toolbar->backgroundColor(), kit::Color::clear());
        }

        struct ButtonLook {
            std::shared_ptr<kit::Button> button;
            int tag;
            kit::Rect frame;
            std::string picture, title;
        };
        for (const auto& b : {ButtonLook{bar->toSearchButton(), 0, c.search, "search-btn", "搜索"},
                              ButtonLook{bar->toCatalogButton(), 1, c.catalog, "catalogbtn", "分类"}}) {
            SCOPED_TRACE(b.picture);
            EXPECT_EQ(b.button->tag(), b.tag);
            EXPECT_EQ(b.button->frame(), b.frame);
            EXPECT_EQ(pictureName(b.button->imageForState(kit::ControlStateNormal)), b.picture);
            EXPECT_EQ(pictureName(b.button->imageForState(kit::ControlStateHighlighted)), b.picture + "_h");
            EXPECT_EQ(b.button->titleForState(kit::ControlStateNormal), b.title);
        }
        EXPECT_EQ(views[1], bar->toSearchButton());
        EXPECT_EQ(views[2], bar->toCatalogButton());

        auto title = bar->titleField();
        EXPECT_EQ(views[3], title);
        EXPECT_EQ(title->frame(), c.title);
        EXPECT_EQ(title->textAlignment(), kit::TextAlignment::Center);
        EXPECT_FALSE(title->isUserInteractionEnabled());
        EXPECT_EQ(title->text(), "");
        bar->setTopTitle("风景");
        EXPECT_EQ(title->text(), "风景");

        EXPECT_EQ(views[4], strip());
        EXPECT_EQ(strip()->frame(), (kit::Rect{0, c.topArea, 320, 35}));
        EXPECT_TRUE(strip()->isHidden());
        EXPECT_FLOAT_EQ(strip()->alpha(), 1);
        EXPECT_EQ(strip()->backgroundColor(), kit::Color::black().withAlpha(0.6f));
        auto label = bar->tipVC()->tipLabel();
        EXPECT_EQ(label->frame(), (kit::Rect{0, 0, 320, 35}));
        EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);
        EXPECT_EQ(label->textColor(), kit::Color::white());

        // The band under the bar is the bar's own, whether the strip shows or not: no touch there
        // reaches what lies beneath.
        for (float x : {5.0f, 160.0f, 315.0f}) {
            auto hit = window->hitTest({x, c.topArea + 17});
            EXPECT_TRUE(hit && hit->isDescendantOfView(bar->view().get())) << x;
        }
    }
}

TEST_F(TopNavigationViewControllerTest, EachButtonSendsItsOwnCallbackAndOnlyToADelegate) {
    makeBar();
    finger.tap(*bar->toSearchButton());
    finger.tap(*bar->toCatalogButton());
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"search", "catalog"}));

    // Other tags, and the tip strip and title, send nothing.
    auto other = kit::Button::buttonWithType(kit::ButtonType::Custom);
    other->setTag(2);
    // Called directly because a button with this tag is not in the bar and no tap could reach it.
    bar->topBarButtonInAction(*other);
    bar->showTip("暂无更新", 2);
    finger.tap(*strip());
    // This point is inside the title's frame, which spans 50 to 270 across and 36 to 66 down on
    // 7.0.
    finger.tapAt({160, 40});
    EXPECT_TRUE(delegate->events.empty());

    // A delegate that answers neither, and none at all.
    auto silent = std::make_shared<TopNavigationDelegate>();
    bar->setDelegate(silent);
    finger.tap(*bar->toSearchButton());
    bar->setDelegate({});
    finger.tap(*bar->toCatalogButton());
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(TopNavigationViewControllerTest, ATipFadesInShowsForItsTimeAndFadesOut) {
    makeBar();
    // The strip starts hidden at full opacity, so the first tip shows at once.
    bar->showTip("暂无更新", 2);
    drain();
    EXPECT_EQ(bar->tipVC()->tipLabel()->text(), "暂无更新");
    std::vector<std::string> seen;
    // Fade-in 0.5 s, shown 2 s after it, fade-out 0.5 s.
    for (double t : {0.0, 0.49, 2.49, 2.51, 2.9, 3.01}) seen.push_back(at(t));
    EXPECT_EQ(seen, (std::vector<std::string>{"opaque", "opaque", "opaque", "fading", "fading", "hidden"}));

    // A later tip fades in from transparent.
    seen.clear();
    // Given at 3.01 s with 1.5 s to show: the fade-in ends at 3.51, the fade-out starts at 5.01
    // and the strip is gone at 5.51. The samples from 3.52 on lie just beside these moments.
    bar->showTip("更新了12张壁纸", 1.5f);
    seen.push_back(stripState());
    for (double t : {3.26, 3.52, 5.0, 5.02, 5.53}) seen.push_back(at(t));
    EXPECT_EQ(seen, (std::vector<std::string>{"clear", "fading", "opaque", "opaque", "fading", "hidden"}));
    EXPECT_EQ(bar->tipVC()->tipLabel()->text(), "更新了12张壁纸");
}

// Each showTip brings its own hide, and the later call does not take the earlier one back. The
// last text therefore stays only for what is left of the first tip's time: given at 1 s, it starts
// to fade at 2.5 s rather than 3.5 s.
TEST_F(TopNavigationViewControllerTest, AnEarlierTipsHideIsNotWithdrawnAndEndsALaterTipEarly) {
    makeBar();
    bar->showTip("暂无更新", 2);  // its hide comes at 2.5 s
    at(1);
    bar->showTip("更新了3张壁纸", 2);  // would hide at 3.5 s
    EXPECT_EQ(bar->tipVC()->tipLabel()->text(), "更新了3张壁纸");
    std::vector<std::string> seen;
    for (double t : {2.49, 2.51, 3.01, 3.6, 4.1}) seen.push_back(at(t));
    EXPECT_EQ(seen, (std::vector<std::string>{"opaque", "fading", "hidden", "hidden", "hidden"}));
}

// The first fade-out would be over at 3 s, and its end must not hide the new tip. Given at 2.75 s,
// that tip is opaque from 3.25 s, begins to fade at 5.25 s and is gone at 5.75 s.
TEST_F(TopNavigationViewControllerTest, ATipGivenWhileTheStripFadesOutStaysForItsWholeTime) {
    makeBar();
    bar->showTip("暂无更新", 2);
    at(2.75);  // halfway through the fade-out
    bar->showTip("更新了3张壁纸", 2);
    std::vector<std::string> seen;
    for (double t : {2.76, 3.26, 5.24, 5.26, 5.76}) seen.push_back(at(t));
    EXPECT_EQ(seen, (std::vector<std::string>{"fading", "opaque", "opaque", "fading", "hidden"}));
}

TEST_F(TopNavigationViewControllerTest, ResetPutsBackOnlyTheFrames) {
    struct Case {
        std::string name;
        std::function<void(TopNavigationViewController&)> before;
        std::string state;
    };
    const std::vector<Case> cases{
        {"never shown", [](auto&) {}, "hidden"},
        {"shown", [](auto& b) { b.showTip("暂无更新", 2); }, "opaque"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeBar();
        c.before(*bar);
        at(1);
        // The list moves the bar out of sight during a pull-to-refresh and narrows nothing; any frame
        // comes back.
        bar->view()->setFrame({10, -107, 300, 40});
        strip()->setFrame({3, 4, 5, 6});
        // Only the width of 300 survives. The origin goes back to 0, 0 and the height to 72 + 35 =
        // 107, and the strip takes the bar's width rather than the screen's 320.
        bar->reset();
        drain();
        EXPECT_EQ(bar->view()->frame(), (kit::Rect{0, 0, 300, 107}));
        EXPECT_EQ(strip()->frame(), (kit::Rect{0, 72, 300, 35}));
        // A tip in progress is left alone, so the state is still the one that the case set up.
        EXPECT_EQ(stripState(), c.state);
    }
}

}  // namespace
}  // namespace talvex::test
