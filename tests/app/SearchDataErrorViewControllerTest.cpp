/*
 * Checks where the search error panel places its picture and button, and which delegate callback a
 * tap on each part causes. The fixture makes a new panel for each test with a recording delegate
 * already attached. The layout test then moves that one panel through a series of frames. The tap
 * test lays it over a list's view, sends synthesized touches and empties the recorder after each
 * gesture, so a case sees only its own callbacks.
 */
#include "SearchView/SearchDataErrorViewController.h"

#include "kit/graphics/Image.h"
#include "kit/testing/Recorder.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

class RecordingErrorDelegate : public SearchDataErrorViewControllerDelegate, public kit::testing::Recorder {
  public:
    void SearchDataErrorViewOnClick() override { record("click"); }
    void SearchDataErrorViewRefreshBtnOnClick() override { record("refresh"); }
};

std::string pictureName(const std::shared_ptr<const kit::Image>& image) {
    return image ? image->origin() : "<none>";
}

class SearchDataErrorViewControllerTest : public kit::testing::ScreenEnvironment {
  protected:
    // Members are initialised before this body runs, so the delegate declared below already exists
    // when it is attached.
    SearchDataErrorViewControllerTest() {
        panel = kit::make<SearchDataErrorViewController>();
        panel->setDelegate(delegate);
    }

    std::shared_ptr<RecordingErrorDelegate> delegate = std::make_shared<RecordingErrorDelegate>();
    std::shared_ptr<SearchDataErrorViewController> panel;
};

TEST_F(SearchDataErrorViewControllerTest, ThePanelStandsLeftOfCentreUntilShowAtCenterCentresItOnTheWidth) {
    // The picture is 200 x 160 points, the button 72.5 x 32.5.
    EXPECT_EQ(panel->view()->backgroundColor(), kit::Color::clear());
    EXPECT_EQ(pictureName(panel->tempImageView()->image()), "searchdataerror");
    auto button = panel->tempBtn();
    EXPECT_EQ(pictureName(button->backgroundImageForState(kit::ControlStateNormal)), "errorRefreshBtn");
    EXPECT_EQ(pictureName(button->backgroundImageForState(kit::ControlStateHighlighted)),
              "errorRefreshBtn_h");
    EXPECT_EQ(button->titleForState(kit::ControlStateNormal), "");

    struct Case {
        std::string name;
        std::function<void(SearchDataErrorViewController&)> owner;
        float pictureX, buttonX;
    };
    // The cases run in order on one panel, so a frame carries over: "centred" works on the 320
    // width set just before it. Centring gives x = (width - own width) / 2, so 320 gives 60 for
    // the picture and 123.75 for the button, and 270 gives 35 and 98.75. Uncentred, both stand 30
    // points further left than at width 320.
    const std::vector<Case> cases{
        {"as made", [](auto&) {}, 30, 93.75f},
        // The search panel frames it under its search bar and never centres it.
        {"framed lower, not centred",
         [](auto& p) {
             p.view()->setFrame({0, 50, 320, 518});
         },
         30, 93.75f},
        {"centred", [](auto& p) { p.showAtCenter(); }, 60, 123.75f},
        {"narrowed to 270, then centred",
         [](auto& p) {
             p.view()->setFrame({0, 50, 270, 518});
             p.showAtCenter();
         },
         35, 98.75f},
        {"widened to 400, then centred",
         [](auto& p) {
             p.view()->setFrame({0, 0, 400, 568});
             p.showAtCenter();
         },
         100, 163.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.owner(*panel);
        // Only x depends on the case. The picture ends at 110 + 160 = 270, and the button starts
        // 40 points below that.
        EXPECT_EQ(panel->tempImageView()->frame(), (kit::Rect{c.pictureX, 110, 200, 160}));
        EXPECT_EQ(panel->tempBtn()->frame(), (kit::Rect{c.buttonX, 310, 72.5f, 32.5f}));
    }
}

TEST_F(SearchDataErrorViewControllerTest, TapsReachTheDelegateAsTheirOwnCallbacks) {
    // Laid over a list's whole view, as the list does.
    auto list = kit::make<kit::ViewController>();
    show(list);
    panel->view()->setFrame(list->view()->bounds());
    list->view()->addSubview(panel->view());
    panel->showAtCenter();
    drain();
    struct Case {
        std::string name;
        std::function<void(kit::TouchSynthesizer&)> gesture;
        std::vector<std::string> events;
    };
    // On a view 320 wide the centred picture covers x 60 to 260 and y 110 to 270, so {150, 190}
    // hits it. The button ends at y 342.5, so the points at y 450 lie on the empty part.
    const std::vector<Case> cases{
        {"the refresh button", [&](auto& f) { f.tap(*panel->tempBtn()); }, {"refresh"}},
        {"the picture", [&](auto& f) { f.tap(*panel->tempImageView()); }, {"click"}},
        {"the panel's empty part",
         [](auto& f) {
             f.tapAt({160, 450});
         },
         {"click"}},
        {"two fingers on the panel",
         [](auto& f) {
             f.tapAt({150, 450}, 2);
         },
         {}},
        {"two fingers on the picture",
         [](auto& f) {
             f.tapAt({150, 190}, 2);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.gesture(finger);
        // Gives the gesture a second to finish, so a late callback is counted for its own case and
        // not for the next one.
        advance(1);
        EXPECT_EQ(delegate->take(), c.events);
    }

    // A delegate that answers neither, and none at all: nothing happens.
    for (auto other : {std::make_shared<SearchDataErrorViewControllerDelegate>(),
                       std::shared_ptr<SearchDataErrorViewControllerDelegate>()}) {
        panel->setDelegate(other);
        finger.tap(*panel->tempBtn());
        finger.tapAt({160, 450});
    }
    // The recorder is no longer the delegate here, so an event in it would mean the panel still
    // called the old one.
    EXPECT_TRUE(delegate->events.empty());
}

}  // namespace
}  // namespace talvex::test
