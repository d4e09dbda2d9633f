/*
 * Drives the search bar at the top of a panel through real touches and keyboard input, under
 * system versions 6.1 and 7.0, which differ in layout and styling. Starting to edit grows the
 * bar's view so that a dimming overlay covers the panel; ending it, by overlay tap, search key or
 * cancel button, shrinks the view again. Each step is checked in the frames, the delegate lines
 * and the usage pings. The delegate lines and pings build up, so tests empty both before the step
 * they measure.
 */
#include "SearchView/SearchBarViewController.h"

#include "FrameFixture.h"
#include "SearchView/SearchBarView/VelkUISearchBar.h"

#include "kit/testing/Recorder.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvex::test {
namespace {

class RecordingBarDelegate : public SearchBarViewControllerDelegate, public kit::testing::Recorder {
  public:
    // The brackets make any white space left at either end of the word visible in a failed
    // comparison.
    void SearchBarGoSearch(const std::string& word) override { record("search [" + word + "]"); }
    void SearchBarViewsearchBarTextDidBeginEditing() override { record("begin"); }
    void SearchBarViewsearchBarTextDidEndEditing() override { record("end"); }
};

class SearchBarViewControllerTest : public FrameFixture {
  protected:
    // A bar at the top of a panel's view, as the search panel adds it.
    void makeBar(const std::string& version) {
        // Comes first so that the bar's construction and the loading of its view both see this
        // version.
        setSystemVersion(version);
        bar = kit::make<SearchBarViewController>();
        bar->setDelegate(delegate);
        auto panel = kit::make<kit::ViewController>();
        show(panel);
        panel->view()->addSubview(bar->view());
        drain();
    }
    kit::TextField& field() const { return *bar->searchbar()->searchField(); }
    static kit::Keyboard& keyboard() { return kit::Keyboard::shared(); }
    // A failed ASSERT leaves only this helper, and the calling test continues with the field not
    // in editing.
    void startEditing() {
        ASSERT_TRUE(finger.tap(field()));
        ASSERT_TRUE(field().isFirstResponder());
    }
    kit::Rect overlay() const { return bar->myInputAccessoryView()->frame(); }
    // The usage reports sent since the last call.
    std::vector<std::string> newPings() {
        auto all = pings();
        // Skips the pings already handed out. The min guards against a list shorter than before:
        // with 3 seen and 1 left it starts at the end and returns nothing, where adding 3 would
        // run past the end.
        std::vector<std::string> fresh(all.begin() + std::ptrdiff_t(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }
    std::size_t seen_ = 0;

    std::shared_ptr<RecordingBarDelegate> delegate = std::make_shared<RecordingBarDelegate>();
    std::shared_ptr<SearchBarViewController> bar;
};

TEST_F(SearchBarViewControllerTest, TheBarIsBuiltForEachSystemVersion) {
    struct Case {
        std::string version;
        float restingHeight;
        kit::Rect backdrop, searchbar, overlay;
        kit::Color fieldColor;
    };
    // At rest the overlay starts one point below the view's bottom edge, 44.5 against 43.5 and 73
    // against 72. As the view clips, none of it is drawn.
    const std::vector<Case> cases{
        {"6.1", 43.5f, {0, 0, 320, 43.5f}, {5, 2.5f, 315, 41}, {0, 44.5f, 640, 1136}, kit::Color::gray()},
        {"7.0",
         72,
         {0, 0, 320, 71},
         {5, 20.5f, 308, 49},
         {0, 73, 640, 1136},
         kit::Color::fromRGB(144, 144, 144)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        makeBar(c.version);
        const bool seven = c.version == "7.0";
        auto view = bar->view();
        EXPECT_EQ(view->frame(), (kit::Rect{0, 0, 320, c.restingHeight}));
        EXPECT_TRUE(view->clipsToBounds());
        // Stops the test before the indexing below if a layer is missing.
        ASSERT_EQ(view->subviews().size(), 3u);
        // Backdrop lowest, then the bar, the overlay on top.
        auto backdrop = view->subviews()[0];
        EXPECT_EQ(view->subviews()[1], bar->searchbar());
        EXPECT_EQ(view->subviews()[2], bar->myInputAccessoryView());
        EXPECT_EQ(backdrop->frame(), c.backdrop);
        auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(backdrop);
        // The cast must also fail on 6.1, where the backdrop is a plain white view at 0.8 alpha.
        EXPECT_EQ(toolbar != nullptr, seven);
        if (seven) {
            EXPECT_TRUE(toolbar->isTranslucent());
            EXPECT_EQ(view->backgroundColor(), kit::Color::clear());
        } else {
            EXPECT_EQ(backdrop->backgroundColor(), kit::Color::white());
            EXPECT_FLOAT_EQ(backdrop->alpha(), 0.8f);
        }
        EXPECT_EQ(bar->searchbar()->frame(), c.searchbar);

        auto dim = bar->myInputAccessoryView();
        EXPECT_EQ(dim->frame(), c.overlay);
        if (seven) {
            EXPECT_EQ(dim->backgroundColor(), kit::Color::clear());
            ASSERT_EQ(dim->subviews().size(), 1u);
            auto fill = std::dynamic_pointer_cast<kit::Toolbar>(dim->subviews()[0]);
            ASSERT_TRUE(fill);
            EXPECT_TRUE(fill->isTranslucent());
            EXPECT_EQ(fill->frame(), (kit::Rect{0, 0, 640, 1136}));
        } else {
            EXPECT_EQ(dim->backgroundColor(), kit::Color::fromRGB(181, 181, 181));
            EXPECT_FLOAT_EQ(dim->alpha(), 0.72f);
        }
        // At rest nothing of the overlay takes a touch: a point under the bar reaches the panel.
        EXPECT_NE(window->hitTest({160, 300}), dim);

        EXPECT_TRUE(bar->searchbar()->showsCancelButton());
        EXPECT_EQ(bar->searchbar()->placeholder(), "请输入搜索内容");
        EXPECT_EQ(field().textColor(), c.fieldColor);
        EXPECT_EQ(field().placeholderColor(), c.fieldColor);
    }
}

TEST_F(SearchBarViewControllerTest, TheSearchBarRestylesItselfForEachSystemVersion) {
    for (std::string version : {"6.1", "7.0"}) {
        SCOPED_TRACE(version);
        makeBar(version);
        auto& searchbar = *bar->searchbar();
        // Only the 6.1 branch reads this flag, since there the backdrop has to be removed
        // outright.
        bool backdropLeft = false;
        for (const auto& view : searchbar.subviews())
            backdropLeft = backdropLeft || view->className() == "UISearchBarBackground";
        if (version == "7.0") {
            // The backdrop stays but draws nothing; the field sits one level down.
            EXPECT_EQ(searchbar.backgroundImage(), nullptr);
            // Two steps up from the field must be the search bar on 7.0, while on 6.1 one step is
            // enough. Styling code that looked only at direct subviews would miss the field on
            // 7.0.
            EXPECT_EQ(field().superview()->superview().get(), &searchbar);
            EXPECT_EQ(field().borderStyle(), kit::TextBorderStyle::RoundedRect);
            EXPECT_EQ(field().backgroundColor(), kit::Color::fromWhite(0.7f, 0.7f));
        } else {
            EXPECT_FALSE(backdropLeft);
            EXPECT_EQ(field().superview().get(), &searchbar);
            EXPECT_EQ(field().borderStyle(), kit::TextBorderStyle::None);
            EXPECT_EQ(field().backgroundColor(), kit::Color::fromWhite(0.6f, 0));
        }
        EXPECT_EQ(field().background(), nullptr);
        EXPECT_EQ(field().font()->pointSize(), 17);

        // The cancel button, a direct subview on both, keeps its style after being hidden and shown.
        searchbar.setShowsCancelButton(false, false);
        searchbar.setShowsCancelButton(true, true);
        // Takes the first button among the direct subviews; one nested deeper would not be found
        // and the ASSERT would stop the test.
        std::shared_ptr<kit::Button> cancel;
        for (const auto& view : searchbar.subviews())
            if (!cancel) cancel = std::dynamic_pointer_cast<kit::Button>(view);
        ASSERT_TRUE(cancel);
        // Both states are checked because a button keeps its colours and images per state, so
        // styling only the normal one could let the old look return while pressed.
        for (unsigned state : {kit::ControlStateNormal, kit::ControlStateHighlighted}) {
            EXPECT_EQ(cancel->titleColorForState(state), kit::Color::fromRGB(0, 127, 255));
            EXPECT_EQ(cancel->titleShadowColorForState(state), kit::Color::white());
            EXPECT_EQ(cancel->backgroundImageForState(state), nullptr);
        }
        EXPECT_EQ(cancel->titleLabel()->font()->pointSize(), 17);
    }
}

TEST_F(SearchBarViewControllerTest, EditingGrowsTheViewOverThePanelAndATapOnTheOverlayEndsIt) {
    struct Case {
        std::string version;
        float restingHeight;
        kit::Rect editing, ended;
    };
    // While editing, the overlay starts at or just above the resting height, 43.5 and 71.
    // Afterwards it sits at 44.5 and 72, at or below the view's bottom edge, so it is clipped away
    // again. On 7.0 that is not the 73 it was built with.
    const std::vector<Case> cases{
        {"6.1", 43.5f, {0, 43.5f, 640, 1136}, {0, 44.5f, 640, 1136}},
        {"7.0", 72, {0, 71, 640, 1136}, {0, 72, 640, 1136}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        makeBar(c.version);
        // Discards whatever was reported before this point, so the next call returns only what
        // editing sends.
        newPings();
        startEditing();
        EXPECT_EQ(delegate->take(), std::vector<std::string>{"begin"});
        EXPECT_EQ(newPings(), std::vector<std::string>{"searchbox.gif?"});
        // The extra height matters for touches as well as looks: a point outside a view's bounds
        // does not normally reach its subviews, so the overlay could not catch the tap at y 300 in
        // a view 72 high.
        EXPECT_EQ(bar->view()->frame(), (kit::Rect{0, 0, 320, 1136}));
        EXPECT_EQ(overlay(), c.editing);

        // Two fingers change nothing; one ends the editing.
        finger.tapAt({160, 300}, 2);
        EXPECT_TRUE(field().isFirstResponder());
        finger.tapAt({160, 300});
        EXPECT_FALSE(keyboard().isVisible());
        EXPECT_EQ(delegate->take(), std::vector<std::string>{"end"});
        EXPECT_EQ(bar->view()->frame(), (kit::Rect{0, 0, 320, c.restingHeight}));
        EXPECT_EQ(overlay(), c.ended);
        // Ending by the overlay is not reported, unlike the cancel button.
        EXPECT_TRUE(newPings().empty());
    }
}

TEST_F(SearchBarViewControllerTest, EndEditByCallCollapsesTheViewButLeavesTheFieldEditing) {
    makeBar("7.0");
    startEditing();
    delegate->take();
    // Called directly, this shrinks the view and tells the delegate, but does not take the
    // keyboard focus from the field. The overlay also stays at 71; its move to 72 is seen only
    // when the editing really ends.
    bar->searchBarTextEndEdit();
    EXPECT_EQ(bar->view()->frame(), (kit::Rect{0, 0, 320, 72}));
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"end"});
    EXPECT_TRUE(field().isFirstResponder());
    EXPECT_EQ(overlay(), (kit::Rect{0, 71, 640, 1136}));
}

TEST_F(SearchBarViewControllerTest, TheSearchKeyHandsOnTheTrimmedWordOrRefusesABlankOne) {
    struct Case {
        std::string typed;
        std::vector<std::string> events, pings;
        std::string hud;
    };
    // "end" comes before "search", so the delegate sees the bar collapsed before it gets the word.
    // Trimming touches only the two ends: "sea cat" keeps its inner space. A blank text ends the
    // editing too, but sends no word and no ping and shows an error message.
    const std::vector<Case> cases{
        {"海边", {"end", "search [海边]"}, {"search.gif?t=click"}, ""},
        {"  sea cat \n", {"end", "search [sea cat]"}, {"search.gif?t=click"}, ""},
        // Ideographic and no-break spaces count as white space too.
        {"\u3000海\u3000边\u00a0\u3000", {"end", "search [海\u3000边]"}, {"search.gif?t=click"}, ""},
        {"", {"end"}, {}, "请输入搜索内容。"},
        {" \u3000\t\n", {"end"}, {}, "请输入搜索内容。"},
    };
    makeBar("7.0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        startEditing();
        field().setText(c.typed);
        // Drops the "begin" line, and the next call its ping, so that only the effects of the
        // search key are compared.
        delegate->take();
        newPings();
        ASSERT_TRUE(keyboard().pressReturn());
        EXPECT_FALSE(keyboard().isVisible());
        EXPECT_EQ(delegate->take(), c.events);
        EXPECT_EQ(newPings(), c.pings);
        EXPECT_EQ(hudVisible(), !c.hud.empty());
        if (!c.hud.empty()) {
            EXPECT_EQ(hudText(), c.hud);
            EXPECT_EQ(hudIcon(), "hud_error");
        }
        // The field keeps what was typed.
        EXPECT_EQ(bar->searchbar()->text(), c.typed);
        // Gives the message time to go, so that the next case is not judged by one left over from
        // this case.
        advance(2);
    }
}

TEST_F(SearchBarViewControllerTest, CancelAndClearButtonsAreReported) {
    makeBar("7.0");
    startEditing();
    keyboard().type("海边");
    delegate->take();
    newPings();

    // Clearing empties the field and editing goes on.
    auto clear = field().convertRectToView(field().clearButtonRect(), nullptr);
    finger.tapAt(clear.center());
    EXPECT_EQ(bar->searchbar()->text(), "");
    EXPECT_TRUE(field().isFirstResponder());
    EXPECT_EQ(newPings(), std::vector<std::string>{"search.gif?t=clickclearrecord"});
    EXPECT_TRUE(delegate->take().empty());

    // Cancelling ends the editing and keeps the text.
    keyboard().type("猫");
    // Clears the pings again, so that the check at the end sees the cancel button's report alone.
    newPings();
    std::shared_ptr<kit::Button> cancel;
    for (const auto& view : bar->searchbar()->subviews())
        if (!cancel) cancel = std::dynamic_pointer_cast<kit::Button>(view);
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(finger.tap(*cancel));
    EXPECT_FALSE(keyboard().isVisible());
    EXPECT_EQ(bar->searchbar()->text(), "猫");
    // Only "end" is recorded: cancelling with text in the field must not start a search.
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"end"});
    EXPECT_EQ(newPings(), std::vector<std::string>{"search.gif?t=cancel"});
}

TEST_F(SearchBarViewControllerTest, WithoutADelegateTheBarStillWorks) {
    makeBar("6.1");
    // Detached before any editing, so the begin, end and search callbacks all run without a
    // receiver.
    bar->setDelegate({});
    startEditing();
    keyboard().type("海边");
    keyboard().pressReturn();
    EXPECT_FALSE(keyboard().isVisible());
    EXPECT_EQ(bar->view()->frame(), (kit::Rect{0, 0, 320, 43.5f}));
    // This is the test's first call, so it returns every ping since the bar was made. Reporting
    // does not depend on the delegate, and building the bar reports nothing.
    EXPECT_EQ(newPings(), (std::vector<std::string>{"searchbox.gif?", "search.gif?t=click"}));
}

}  // namespace
}  // namespace talvex::test
