/*
 * Checks the top bars of the settings and feedback screens: where their parts lie under each
 * system version, and what their buttons report. The system version has to be set before a bar is
 * made, since both the bar's height and its contents follow from it. Bars that are to be tapped go
 * through makeBar, which puts them on a shown screen, and the taps then reach a recorder once it
 * is attached as delegate.
 */
#include "SettingScreensFixture.h"
#include "SettingView/FeedbackView/FeedbackNavigationView/FeedbackNavigationViewController.h"
#include "SettingView/SettingViewNavigationViewController.h"
#include "kit/graphics/Image.h"
#include "kit/testing/Recorder.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"

namespace talvex::test {
namespace {

// One object implements both delegate interfaces, so the events of both buttons land in a single
// log in the order of the taps.
class RecordingBarOwner : public SettingViewNavigationViewControllerDelegate,
                          public FeedbackNavigationViewControllerDelegrate,
                          public kit::testing::Recorder {
  public:
    void backBtnOnClick() override { record("back"); }
    void sendBtnOnClick() override { record("send"); }
};

std::string pictureName(const std::shared_ptr<const kit::Image>& image) {
    return image ? image->origin() : "<none>";
}

class SettingTopBarsTest : public SettingScreensFixture {
  protected:
    // Lays a bar over a plain screen as its owners do.
    template <class Bar>
    std::shared_ptr<Bar> makeBar(const std::string& title) {
        auto bar = kit::make<Bar>();
        // The height comes from the settings bar for either Bar type, and it is read at this
        // moment, so a later version change does not resize the bar.
        bar->view()->setFrame({0, 0, 320, SettingViewNavigationViewController::barHeight()});
        bar->titleTextField()->setText(title);
        // This local hides the fixture member of the same name, which is the recording delegate.
        // The bar made here has no delegate until the test sets one.
        auto owner = kit::make<kit::ViewController>();
        show(owner);
        owner->view()->addSubview(bar->view());
        // Holds on to the screen after this function returns, for as long as the test runs.
        owners.push_back(owner);
        drain();
        return bar;
    }

    std::shared_ptr<RecordingBarOwner> owner = std::make_shared<RecordingBarOwner>();
    std::vector<std::shared_ptr<kit::ViewController>> owners;
};

TEST_F(SettingTopBarsTest, TheBarsAreLaidOutForEachSystemVersion) {
    struct Case {
        std::string version;
        float height;
        kit::Rect back, title, send;
    };
    // The parts do not share one offset between the versions: from 6.1 to 7.0 the back button
    // moves down 27.5 points, the send button 27 and the title 25.
    const Case cases[] = {
        {"6.1", 43.5f, {0.5f, -1.5f, 47.5f, 47.5f}, {50, 10, 220, 30}, {274.5f, 5.5f, 38, 33}},
        {"7.0", 72, {0.5f, 26, 47.5f, 47.5f}, {50, 35, 220, 30}, {274.5f, 32.5f, 38, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        setSystemVersion(c.version);
        auto bar = makeBar<SettingViewNavigationViewController>("设置");
        EXPECT_EQ(bar->view()->frame(), (kit::Rect{0, 0, 320, c.height}));
        EXPECT_EQ(bar->backbtn()->frame(), c.back);
        EXPECT_EQ(pictureName(bar->backbtn()->imageForState(kit::ControlStateNormal)), "shareBackBtn");
        EXPECT_EQ(pictureName(bar->backbtn()->imageForState(kit::ControlStateHighlighted)), "shareBackBtn_h");
        EXPECT_EQ(bar->titleTextField()->frame(), c.title);
        EXPECT_EQ(bar->titleTextField()->text(), "设置");
        EXPECT_FALSE(bar->titleTextField()->isUserInteractionEnabled());
        // The first subview is the lowest one, so the backdrop lies behind the buttons and the
        // title. At 7.0 it is a toolbar under a fully transparent view, at 6.1 a picture.
        const auto& background = bar->view()->subviews().front();
        if (c.version == "7.0") {
            ASSERT_TRUE(std::dynamic_pointer_cast<kit::Toolbar>(background));
            EXPECT_EQ(background->frame(), (kit::Rect{0, 0, 320, 72}));
            EXPECT_EQ(bar->view()->backgroundColor(), kit::Color::white().withAlpha(0));
        } else {
            auto picture = std::dynamic_pointer_cast<kit::ImageView>(background);
            ASSERT_TRUE(picture);
            EXPECT_EQ(pictureName(picture->image()), "topbg-big");
            EXPECT_EQ(picture->frame(), (kit::Rect{0, 0, 320, 43.5f}));
        }

        // Made directly and not through makeBar, which touches view() at once and would leave
        // nothing to learn from isViewLoaded().
        auto feedbackBar = kit::make<FeedbackNavigationViewController>();
        ASSERT_TRUE(feedbackBar->isViewLoaded());  // built whole when made
        ASSERT_TRUE(feedbackBar->sendbtn());
        EXPECT_EQ(feedbackBar->sendbtn()->frame(), c.send);
        // Being last among the subviews puts the send button on top, where no other part of the
        // bar covers it.
        EXPECT_EQ(feedbackBar->view()->subviews().back(), feedbackBar->sendbtn());
        EXPECT_EQ(pictureName(feedbackBar->sendbtn()->imageForState(kit::ControlStateNormal)), "shareBtn");
        EXPECT_EQ(pictureName(feedbackBar->sendbtn()->imageForState(kit::ControlStateHighlighted)),
                  "shareBtn_h");
        EXPECT_EQ(feedbackBar->view()->backgroundColor(), kit::Color::white().withAlpha(0));
        EXPECT_EQ(feedbackBar->backbtn()->frame(), c.back);
    }
}

TEST_F(SettingTopBarsTest, ButtonsTellTheirDelegateAndNothingWithoutOne) {
    auto bar = makeBar<FeedbackNavigationViewController>("意见反馈");
    ASSERT_TRUE(finger.tap(*bar->backbtn()));
    ASSERT_TRUE(finger.tap(*bar->sendbtn()));
    // The result is not asserted, because the title has user interaction turned off.
    finger.tap(*bar->titleTextField());
    EXPECT_TRUE(owner->take().empty());

    // The feedback bar has two separate delegate slots, and both have to be filled for both
    // buttons to report.
    bar->setDelegate(owner);
    bar->setDelegatefeed(owner);
    // Send is tapped before back, the reverse of the first round, so the log shows the real order
    // of the taps. The tap on the title must add nothing to it.
    ASSERT_TRUE(finger.tap(*bar->sendbtn()));
    ASSERT_TRUE(finger.tap(*bar->backbtn()));
    finger.tap(*bar->titleTextField());
    EXPECT_EQ(owner->take(), (std::vector<std::string>{"send", "back"}));
    EXPECT_FALSE(bar->titleTextField()->isFirstResponder());
}

}  // namespace
}  // namespace talvex::test
