/*
 * Checks a search bar from the outside: where its field, background and cancel button sit under
 * two system versions, which calls its delegate hears, and how the clear button and the background
 * picture behave. The fixture makes a bar with a recording delegate and lays it out in the window;
 * tests then find the inner views by type or class name and use the simulated finger and keyboard
 * on them. The system version has to be set before the bar is made, since the tests expect
 * different view trees for it.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/base/DeviceProfile.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SearchBarDelegate.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// Keeps the calls in one list, so that a test checks their order as well as their number. The
// search entry carries the bar's text at that moment.
struct BarDelegate : SearchBarDelegate {
    std::vector<std::string> calls;
    void searchBarTextDidBeginEditing(SearchBar&) override { calls.push_back("begin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { calls.push_back("end"); }
    void searchBarCancelButtonClicked(SearchBar&) override { calls.push_back("cancel"); }
    void searchBarSearchButtonClicked(SearchBar& bar) override { calls.push_back("search " + bar.text()); }
};

// A restyled bar as the search panel has one: it hears its field's clear button.
struct ReportingBar : SearchBar {
    using SearchBar::SearchBar;
    int clears = 0;
    // Reached because the bar is the delegate of its own text field. Returning true lets the field
    // go on and empty itself.
    std::optional<bool> textFieldShouldClear(TextField&) override {
        ++clears;
        return true;
    }
};

class SearchBarTest : public testing::ScreenEnvironment {
  protected:
    // Makes a new delegate along with the bar, so its list of calls starts empty; barDelegate
    // refers to the one made last.
    std::shared_ptr<ReportingBar> makeBar() {
        auto bar = make<ReportingBar>(Rect{5, 20.5f, 308, 49});
        barDelegate = std::make_shared<BarDelegate>();
        bar->setDelegate(barDelegate);
        window->addSubview(bar);
        drain();
        return bar;
    }

    std::shared_ptr<BarDelegate> barDelegate;
};

// Looks through the given views alone and not into their subviews, which lets a test tell at which
// level a view lies. Returns null when none has the type.
template <class T>
std::shared_ptr<T> firstOf(const std::vector<std::shared_ptr<View>>& views) {
    for (const auto& v : views)
        if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
    return nullptr;
}

TEST_F(SearchBarTest, SubviewsAreWhereTheScreensLookOnEachSystemVersion) {
    for (const char* version : {"6.1", "7.0"}) {
        SCOPED_TRACE(version);
        setSystemVersion(version);
        auto bar = makeBar();
        bar->setShowsCancelButton(true, false);
        const auto& direct = bar->subviews();

        std::shared_ptr<TextField> field;
        std::shared_ptr<View> background;
        if (std::string(version) == "6.1") {
            // Below 7.0: the background, the field and the cancel button are direct subviews.
            for (const auto& v : direct)
                if (v->className() == "UISearchBarBackground") background = v;
            field = firstOf<TextField>(direct);
        } else {
            // From 7.0: the field lies one level down, in a direct container subview.
            EXPECT_EQ(firstOf<TextField>(direct), nullptr);
            for (const auto& v : direct) {
                if (!field) field = firstOf<TextField>(v->subviews());
                for (const auto& w : v->subviews())
                    if (w->className() == "UISearchBarBackground") background = w;
            }
        }
        ASSERT_NE(field, nullptr);
        EXPECT_NE(background, nullptr);
        // The cast turns the bar's pointer into that of its TextFieldDelegate part, which is the
        // type the field hands back and may have another address than the bar itself.
        EXPECT_EQ(field->delegate().get(), static_cast<TextFieldDelegate*>(bar.get()));
        auto cancel = firstOf<Button>(direct);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->currentTitle(), "取消");

        bar->setShowsCancelButton(false, true);
        // Hiding is asked for with animation, yet the button must be gone from the subviews at
        // once, without the clock moving.
        EXPECT_EQ(firstOf<Button>(bar->subviews()), nullptr);
        // Takes the bar out so that the next version starts with a window free of it.
        bar->removeFromSuperview();
    }
}

TEST_F(SearchBarTest, DelegateHearsEditingSearchAndCancel) {
    auto bar = makeBar();
    bar->setShowsCancelButton(true, false);
    drain();
    ASSERT_TRUE(bar->becomeFirstResponder());
    EXPECT_EQ(Keyboard::shared().returnKeyType(), ReturnKeyType::Search);
    // The spaces at both ends must reach the delegate and stay in the text, so neither may be
    // trimmed on the way.
    Keyboard::shared().type(" 风景 ");
    Keyboard::shared().pressReturn();
    // The tap is reported as cancel without ending the editing; the end comes from
    // resignFirstResponder() below, which is why cancel stands before end.
    finger.tap(*firstOf<Button>(bar->subviews()));
    bar->resignFirstResponder();
    EXPECT_EQ(barDelegate->calls, (std::vector<std::string>{"begin", "search  风景 ", "cancel", "end"}));
    EXPECT_EQ(bar->text(), " 风景 ");
}

TEST_F(SearchBarTest, ClearButtonGoesThroughTheBarsOverride) {
    auto bar = makeBar();
    bar->setText("sea");
    bar->becomeFirstResponder();
    std::shared_ptr<TextField> field;
    // Searches one level down, which fits the view tree from 7.0 on; the test sets no version and
    // relies on the environment's own.
    for (const auto& v : bar->subviews())
        if (!field) field = firstOf<TextField>(v->subviews());
    ASSERT_NE(field, nullptr);
    // The button's rectangle is in the field's coordinates, while the finger taps in those of the
    // window, which the null target stands for.
    Rect clear = field->convertRectToView(field->clearButtonRect(), nullptr);
    finger.tapAt(clear.center());
    EXPECT_EQ(bar->clears, 1);
    EXPECT_EQ(bar->text(), "");
    // Clearing empties the text but must not end the editing.
    EXPECT_TRUE(bar->isFirstResponder());
}

TEST_F(SearchBarTest, BackgroundPictureReplacesTheDefaultBackdrop) {
    setSystemVersion("6.1");
    auto bar = makeBar();
    auto background = bar->subviews().front();
    ASSERT_EQ(background->className(), "UISearchBarBackground");
    EXPECT_NE(background->backgroundColor().a, 0);
    // Setting a picture takes away the default colour even when the picture is null; the check
    // above makes sure there was a colour to lose.
    bar->setBackgroundImage(nullptr);
    EXPECT_EQ(background->backgroundColor(), Color::clear());
}

}  // namespace
}  // namespace kit
