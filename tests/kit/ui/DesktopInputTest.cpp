/*
 * Checks how keys and wheel notches drive a list and the keyboard focus. The fixture puts one long
 * list in the window and watches its offset, noting how far a drag takes it past either end. The
 * table test attaches a header or footer, places the list, clears those two marks, sends the input
 * and compares the marks with what the case expects. The Tab test adds text fields over the same
 * list and follows the first responder from press to press.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/ui/DesktopInput.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

using Key = DesktopInput::Key;

class DesktopInputTest : public testing::ScreenEnvironment {
  protected:
    DesktopInputTest() {
        // With a frame 568 high, the list can scroll 2000 - 568 = 1432 points.
        list->setContentSize({320, 2000});
        window->addSubview(list);
        list->addContentOffsetObserver(std::weak_ptr<void>(), [this](Point offset) {
            // Only movement under a drag counts. Jumps made by setContentOffset and the way back
            // after letting go are left out.
            if (!list->isDragging()) return;
            // Positive only beyond the start: with a minimum of 0, an offset of -65 gives 65.
            // Inside the content the value is negative and max keeps the old mark.
            farthestPastStart = std::max(farthestPastStart, list->minimumOffset().y - offset.y);
            farthestPastEnd = std::max(farthestPastEnd, offset.y - list->maximumOffset().y);
        });
        drain();
    }

    // A view of height in the list's slot above or below its content.
    void attach(bool above, float height, bool hidden = false) {
        // A header 60 high covers y -60 to 0 and a footer 50 high covers 2000 to 2050. Both lie
        // just outside the content and are seen only when the list is pulled past that end.
        auto view = make<View>(Rect{0, above ? -height : 2000, 320, height});
        view->setHidden(hidden);
        list->addSubview(view);
        if (above)
            list->setAttachedHeaderView(view);
        else
            list->setAttachedFooterView(view);
    }

    std::shared_ptr<ScrollView> list = make<ScrollView>(Rect{0, 0, 320, 568});
    // How far a finger has pulled the content past each end.
    float farthestPastStart = 0;
    // Both marks only grow, so they have to be set back to 0 before each input.
    float farthestPastEnd = 0;
};

TEST_F(DesktopInputTest, AListIsPulledPastAnEndOnlyAtRestThereAndOnlyToBringOutWhatIsAttached) {
    enum class Attached { None, Footer, HiddenFooter, Header };
    struct Case {
        const char* name;
        Attached attached;
        float from;
        std::function<void()> input;
        float pastStart, pastEnd;  // at least, or 0: not at all
    };
    // The inner function takes the key by value, because it runs long after this call has
    // returned.
    const auto press = [this](Key key) { return [this, key] { desktop.press(key); }; };
    const auto notchDown = [this] { desktop.wheel({160, 300}, {0, -1}); };
    const float end = 2000 - 568;
    const Case cases[] = {
        {"end at the end", Attached::Footer, end, press(Key::End), 0, 50},
        {"page down at the end", Attached::Footer, end, press(Key::PageDown), 0, 50},
        {"a notch at the end after the wheel was still", Attached::Footer, end, notchDown, 0, 50},
        // Notches a tenth of a second apart: the wheel's finger lifts at the end between them.
        {"notches of the flick that reached the end", Attached::Footer, end - 20,
         [&] {
             // The list starts 20 points short of the end. The first notch brings it there and the
             // later ones, 0.1 seconds apart, still belong to the same flick, so none of them may
             // pull the footer out.
             for (int i = 0; i < 3; ++i) {
                 notchDown();
                 advance(0.1);
             }
         },
         0, 0},
        {"end from the middle", Attached::Footer, 500, press(Key::End), 0, 0},
        {"end at the end with nothing below", Attached::None, end, press(Key::End), 0, 0},
        {"end at the end with the footer hidden", Attached::HiddenFooter, end, press(Key::End), 0, 0},
        {"refresh from the middle", Attached::Header, 500, press(Key::Refresh), 60, 0},
        {"refresh with nothing above", Attached::None, 500, press(Key::Refresh), 0, 0},
        {"a notch up at the top", Attached::Header, 0,
         [this] {
             desktop.wheel({160, 300}, {0, 1});
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three kinds share one call: only Header goes above, with height 60, and only
        // HiddenFooter is added hidden. These heights are the distances the table expects a pull
        // to exceed.
        if (c.attached != Attached::None)
            attach(c.attached == Attached::Header, c.attached == Attached::Header ? 60 : 50,
                   c.attached == Attached::HiddenFooter);
        list->setContentOffset({0, c.from});
        // Cleared after the list is placed, so that only the input itself is measured.
        farthestPastStart = farthestPastEnd = 0;
        c.input();
        // Compares two truths. With 60 expected, the pull must exceed 60; with 0 expected, both
        // sides must be false, so even the smallest pull fails.
        EXPECT_EQ(farthestPastStart > c.pastStart, c.pastStart > 0) << farthestPastStart;
        EXPECT_EQ(farthestPastEnd > c.pastEnd, c.pastEnd > 0) << farthestPastEnd;
        // Gives the drag time to be let go and the list time to settle, so the next case also
        // starts from rest.
        advance(2);
        // Let go at rest, the content comes back within its ends.
        EXPECT_FALSE(list->isDragging() || list->isDecelerating());
        EXPECT_GE(list->contentOffset().y, list->minimumOffset().y);
        EXPECT_LE(list->contentOffset().y, list->maximumOffset().y);
        // The list is shared by all the cases, so a view left here would change what the next one
        // may pull out.
        for (const auto& attached : {list->attachedHeaderView(), list->attachedFooterView()})
            if (attached) attached->removeFromSuperview();
        list->setAttachedHeaderView({});
        list->setAttachedFooterView({});
    }
}

TEST_F(DesktopInputTest, TabGivesTheKeyboardToTheNextInputAFingerCouldReachInTheWindow) {
    auto field = [this](float y, std::shared_ptr<View> parent = nullptr) {
        auto input = make<TextField>(Rect{0, y, 320, 30});
        (parent ? parent : std::static_pointer_cast<View>(window))->addSubview(input);
        return input;
    };
    auto first = field(10);
    auto hidden = field(50);
    hidden->setHidden(true);
    auto untouchable = make<View>(Rect{0, 90, 320, 40});
    untouchable->setUserInteractionEnabled(false);
    window->addSubview(untouchable);
    // This field could take touches itself; it is the parent that keeps a finger from reaching it.
    field(0, untouchable);
    auto last = field(140);
    drain();

    desktop.press(Key::Tab);  // nothing has the keyboard: nothing gets it
    EXPECT_FALSE(Keyboard::shared().isVisible());
    ASSERT_TRUE(first->becomeFirstResponder());
    std::vector<std::shared_ptr<View>> order;
    // Three presses show both the skipping and the wrapping: first goes to last past two
    // unreachable fields, then back to first, then on to last again.
    for (int i = 0; i < 3; ++i) {
        desktop.press(Key::Tab);
        order.push_back(Keyboard::shared().firstResponder());
    }
    EXPECT_EQ(order, (std::vector<std::shared_ptr<View>>{last, first, last}));
}

}  // namespace
}  // namespace kit
