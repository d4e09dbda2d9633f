/*
 * Tests alerts from both sides: through calls that tap a button by its index, and through a finger
 * on the window. A recording delegate or a completion receives the answers. The cases cover the
 * numbering of buttons, the answer for a cancelled alert, the queue that shows one alert at a
 * time, touches kept from the views beneath, and a layout that keeps the buttons within reach
 * however long the texts are.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/ui/AlertView.h"
#include "kit/ui/AlertViewDelegate.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {

struct Clicks : AlertViewDelegate {
    void clickedButtonAtIndex(AlertView& alert, int index) override {
        // The title is kept with the index, so answers from several alerts can be told apart.
        clicks.emplace_back(alert.title(), index);
    }
    std::vector<std::pair<std::string, int>> clicks;
};

class Alerts : public testing::ScreenEnvironment {
  protected:
    // This hides the fixture's own alert(), which reads the showing alert; the tests here ask
    // AlertView::showingAlert() for that.
    std::shared_ptr<AlertView> alert(std::string title, std::string cancel, std::vector<std::string> others) {
        return make<AlertView>(std::move(title), "message", delegate, std::move(cancel), std::move(others));
    }
    std::shared_ptr<Clicks> delegate = std::make_shared<Clicks>();
};

TEST_F(Alerts, TheCancelButtonIsZeroAndTheOthersFollow) {
    auto rating = alert("rate", "不了,谢谢", {"稍后再说", "现在去评分"});
    EXPECT_EQ(rating->numberOfButtons(), 3);
    EXPECT_EQ(rating->cancelButtonIndex(), 0);
    EXPECT_EQ(rating->buttonTitleAtIndex(0), "不了,谢谢");
    EXPECT_EQ(rating->buttonTitleAtIndex(2), "现在去评分");
    // With three buttons the indices run from 0 to 2; one past the end gives an empty title and no
    // failure.
    EXPECT_EQ(rating->buttonTitleAtIndex(3), "");

    auto noCancel = alert("plain", "", {"OK"});
    // An empty cancel title means that there is no such button: its index is -1, and the other
    // buttons start at 0.
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->buttonTitleAtIndex(0), "OK");

    rating->show();
    EXPECT_EQ(AlertView::showingAlert(), rating);
    rating->tapButtonAtIndex(2);
    EXPECT_EQ(delegate->clicks, (std::vector<std::pair<std::string, int>>{{"rate", 2}}));
    // The alert is gone as soon as the tap returns, without a turn of the run loop.
    EXPECT_EQ(AlertView::showingAlert(), nullptr);
    EXPECT_FALSE(rating->isVisible());
}

TEST_F(Alerts, TheCompletionHearsWhetherTheAlertWasCancelled) {
    struct Case {
        const char* name;
        std::function<void(AlertView&)> tap;
        bool cancelled;
        int index;
    };
    // A tap on the background gives the same answer as the cancel button, cancelled with index 0,
    // when a completion is waiting.
    const Case cases[] = {
        {"cancel button", [](AlertView& a) { a.tapButtonAtIndex(0); }, true, 0},
        {"first other", [](AlertView& a) { a.tapButtonAtIndex(1); }, false, 1},
        {"background", [](AlertView& a) { a.tapBackground(); }, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a completion that wasn't called shows up as an empty answer.
        std::optional<std::pair<bool, int>> answer;
        auto prompt = alert("rate", "不了,谢谢", {"稍后再说", "现在去评分"});
        prompt->showWithCompletion([&](bool cancelled, int index) { answer = {cancelled, index}; });
        c.tap(*prompt);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->first, c.cancelled);
        EXPECT_EQ(answer->second, c.index);
        // The alert has a delegate too, but with a completion the delegate hears nothing.
        EXPECT_TRUE(delegate->clicks.empty());
        // Gives the run loop its turn after the closed alert, before the next case shows another.
        drain();
    }
    // With a delegate, a tap beside the alert does nothing.
    auto plain = alert("plain", "取消", {"注销"});
    plain->show();
    plain->tapBackground();
    EXPECT_TRUE(plain->isVisible());
}

TEST_F(Alerts, OneShowsAtATimeAndTheNextWaitsForTheTurnAfter) {
    auto first = alert("first", "取消", {}), second = alert("second", "取消", {});
    first->show();
    second->show();
    // Showing a waiting alert again must not queue it twice; otherwise it would come back after
    // its own tap further down.
    second->show();
    EXPECT_EQ(AlertView::showingAlert(), first);
    first->tapButtonAtIndex(0);
    // The next alert doesn't step in during the tap itself; it appears once drain has run a turn.
    EXPECT_EQ(AlertView::showingAlert(), nullptr);
    drain();
    EXPECT_EQ(AlertView::showingAlert(), second);
    second->tapButtonAtIndex(0);
    drain();
    EXPECT_EQ(AlertView::showingAlert(), nullptr);
    EXPECT_EQ(delegate->clicks.size(), 2u);
}

TEST_F(Alerts, AFingerTapsTheButtonsAndNothingBeneathWhileAnAlertShows) {
    int beneath = 0;
    auto button = Button::buttonWithType(ButtonType::Custom);
    // Covers the whole window, so a touch that the alert let through would land on it wherever it
    // falls.
    button->setFrame(window->bounds());
    button->addTarget(
        std::weak_ptr<void>(), [&](Control&) { ++beneath; }, ControlEventTouchUpInside);
    window->addSubview(button);

    auto logout = alert("logout", "取消", {"注销"});
    logout->show();
    finger.tapAt({5, 5});
    EXPECT_EQ(beneath, 0);
    EXPECT_TRUE(logout->isVisible());

    // The buttons carry their index as tag, so 1 is the first one after the cancel button.
    auto other = std::dynamic_pointer_cast<Button>(logout->viewWithTag(1));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->currentTitle(), "注销");
    EXPECT_TRUE(finger.tap(*other));
    EXPECT_EQ(delegate->clicks, (std::vector<std::pair<std::string, int>>{{"logout", 1}}));
    // The same spot as before now reaches the button, which proves that the first tap was held
    // back by the alert and hadn't simply missed.
    finger.tapAt({5, 5});
    EXPECT_EQ(beneath, 1);
}

TEST_F(Alerts, LongTextsScrollInsideTheScreenAndTheButtonsStayWithinReach) {
    const Rect screen = window->bounds();
    std::string longText;
    // Six characters repeated 700 times make 4,200, far more than a screen can show.
    for (int i = 0; i < 700; ++i) longText += "很长的描述 ";
    const struct {
        const char* what;
        std::string title, message;
        std::vector<std::string> others;
    } cases[] = {
        {"a long message, two buttons", "分享", longText, {"确定"}},
        {"a long title, one button", longText, "", {}},
        {"both long, three buttons", longText, longText, {"一", "二"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->clicks.clear();
        auto shown = make<AlertView>(c.title, c.message, delegate, "取消", c.others);
        shown->show();
        const Rect frame = shown->frame();
        // The alert's top and bottom must both lie on the screen.
        EXPECT_GE(frame.y(), 0);
        EXPECT_LE(frame.y() + frame.height(), screen.height());
        // Every button lies inside the alert, and a finger closes the alert with the cancel button.
        auto buttonAt = [&](int index) {
            // Gives an empty pointer when no button has the index, so the assertion below stops
            // the test before anything is dereferenced.
            for (const auto& sub : shown->subviews())
                if (auto b = std::dynamic_pointer_cast<Button>(sub); b && b->tag() == index) return b;
            return std::shared_ptr<Button>();
        };
        for (int i = 0; i < shown->numberOfButtons(); ++i) {
            ASSERT_TRUE(buttonAt(i));
            // A button's frame is measured from the alert's own top, so it is compared with the
            // alert's height and not with its place on the screen.
            EXPECT_LE(buttonAt(i)->frame().y() + buttonAt(i)->frame().height(), frame.height());
        }
        EXPECT_TRUE(finger.tap(*buttonAt(0)));
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(delegate->clicks.size(), 1u);
        // The texts are there in full, for scrolling through.
        std::shared_ptr<ScrollView> texts;
        // The alert has closed by now, but the local pointer keeps it and its subviews alive for
        // inspection.
        for (const auto& sub : shown->subviews())
            if (auto t = std::dynamic_pointer_cast<ScrollView>(sub)) texts = t;
        ASSERT_TRUE(texts);
        // Content taller than the view that shows it is what makes the text scroll instead of
        // being cut off.
        EXPECT_GT(texts->contentSize().height, texts->frame().height());
    }
    // A short alert keeps the size of its texts.
    auto small = alert("提示", "取消", {"确定"});
    small->show();
    EXPECT_LT(small->frame().height(), 200);
}

}  // namespace
}  // namespace kit
