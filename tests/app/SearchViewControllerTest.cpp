/*
 * Runs the search panel as the left side of a recording frame, with a scripted transport in place
 * of the server. Words arrive in two steps: the panel asks for a change time, and the answer or
 * failure of that request leads on to the fetch of the words, which ends in table rows or in the
 * error panel. A typed word or a tapped picture then goes through the frame and turns the centre
 * list into a search result. Tests call makePanel first, then answer or fail the waiting requests
 * in that order.
 */
#include "SearchView/SearchViewController.h"

#include "BaseView/BaseViewController.h"
#include "FrameFixture.h"
#include "ImageListView_time/ImageListSession.h"
#include "ImageListView_time/ImageListViewController.h"
#include "SearchView/SearchBarView/VelkUISearchBar.h"
#include "SearchView/SearchBarViewController.h"
#include "SearchView/SearchDataErrorViewController.h"
#include "SearchView/VelkUIImageView.h"
#include "SearchView/defautRecommendTableViewCell1.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"

#include "kit/components/ImageLoader.h"
#include "kit/components/SidePanelController.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/testing/Recorder.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

// The frame, with the start of each search recorded.
class RecordingFrame : public BaseViewController, public kit::testing::Recorder {
  public:
    // Records first and then forwards, so a test sees that the search started while the frame
    // still does its own work for it.
    void SearchViewControllerDoSomeSearch() override {
        record("DoSomeSearch");
        BaseViewController::SearchViewControllerDoSomeSearch();
    }
};

// Two recommended words under the picture server "http://pic.test/".
const char* const kWords =
    R"({"hotsearch": [], "root_site": "http://pic.test/", "recommend": {"recommend": [)"
    R"({"pic": "a.jpg", "name": "海边", "id": "11"}, {"pic": "b.jpg", "name": "猫", "id": "12"}]}})";

// panel, list and container stay null until makePanel runs, and the helpers below dereference them
// unchecked. A test may call makePanel again to get a new frame, but the transport's request log
// and the change-time counter carry on.
class SearchViewControllerTest : public FrameFixture {
  protected:
    // The panel as the frame's left panel, beside a category list in the centre, with the left side
    // showing.
    void makePanel(const std::string& version = "7.0") {
        // The version has to be set before the frame is made, because the bar height, the table
        // inset and the row layout of the panel depend on it.
        setSystemVersion(version);
        container = kit::make<RecordingFrame>();
        show(container);
        // Category 7 is the list's starting point, which listState() reports as "2 风景/7 风景" until
        // a search replaces it.
        container->setDefaultID("7", catalog(), "");
        panel = container->velkSearchVC();
        list = container->velkImageListVC();
        container->showLeftPanelAnimated(false);
        advance(1);
    }

    // Answers the change-time request at index with a newer time, then the fetch of the words that it
    // starts with body.
    void answerWordsAt(std::size_t index, const std::string& body) {
        // The counter rises before use and is not reset by makePanel, so the dates run 1, 2, 3
        // through a whole test and a later answer is newer than the earlier ones.
        answer(index, R"({"date": ")" + std::to_string(++changeTime_) + R"("})");
        // A failed ASSERT leaves only this helper, before answerLast could answer some unrelated
        // request; the calling test itself goes on.
        ASSERT_NE(lastAddress().find("/hotsearch.php?"), std::string::npos);
        answerLast(body);
    }
    void answerWords(const std::string& body) { answerWordsAt(pendingChangeTime(), body); }
    // The change time fails, the stored copy is missing, and the server fails once more.
    void failWords() {
        // The file has to go before the failure is delivered, because a stored copy would give the
        // panel something to use instead of asking the server. remove() just returns false when
        // there is no file, so this also works before any words were stored.
        std::filesystem::remove(documents() / "SearchRecommondWord.dat");
        fail(pendingChangeTime());
        ASSERT_NE(lastAddress().find("/hotsearch.php?"), std::string::npos);
        failLast();
    }
    // The latest change-time request still waiting.
    std::size_t pendingChangeTime() const {
        // Starting at count() marks "none found". The loop keeps the last match, so with requests
        // 1 and 3 waiting the result is 3. With none waiting the test is marked failed and the
        // returned index lies past the last request.
        std::size_t found = transport->count();
        for (std::size_t i = 0; i < transport->count(); ++i)
            if (transport->state(i) == kit::ScriptedTransport::State::Pending &&
                transport->request(i).url.find("/hotsearch_date.php?") != std::string::npos)
                found = i;
        EXPECT_LT(found, transport->count()) << "no request for the change time waits";
        return found;
    }
    static void postForeground() {
        kit::NotificationCenter::defaultCenter().post("applicationDidBecomeActive");
    }

    // Lays the table out first, so that the lookup sees cells for the current data. The result is
    // null when the table has no cell at that row or the cell is of another class.
    std::shared_ptr<defautRecommendTableViewCell1> row(int r) const {
        panel->listTable()->layoutIfNeeded();
        return std::dynamic_pointer_cast<defautRecommendTableViewCell1>(
            panel->listTable()->cellForRowAtIndexPath({0, r}));
    }
    // Each shown row as "word/id".
    std::vector<std::string> rows() const {
        // Rows without a cell are left out, so the result can be shorter than the table's row
        // count. A row whose word and id are both empty still appears, as "/".
        std::vector<std::string> shown;
        for (int r = 0; r < panel->listTable()->numberOfRowsInSection(0); ++r)
            if (auto cell = row(r)) shown.push_back(cell->searchWord() + "/" + cell->searchID());
        return shown;
    }
    bool asked(const std::string& address) const {
        auto all = requestedAddresses();
        return std::find(all.begin(), all.end(), address) != all.end();
    }
    // The controller may exist while its view is taken away, so only a view with a superview
    // counts as shown.
    bool errorPanelShown() const {
        return panel->searchDataErrorVC() && panel->searchDataErrorVC()->view()->superview();
    }
    kit::TextField& field() const { return *panel->searchBarVC()->searchbar()->searchField(); }
    kit::Value positions() { return defaults().objectForKey("imagelistPositionByCate"); }
    // The list as a line: its type, word or category, id and title.
    std::string listState() const {
        // The leading number is the session kind: 2 for the category list and 0 for a search
        // result in these tests. A typed search has no id, which leaves nothing after the slash,
        // as in "0 海边/ 海边".
        return std::to_string(int(list->session()->kind())) + " " + list->session()->name() + "/" +
               list->session()->id() + " " + list->session()->title();
    }
    std::string centre() const {
        // Hidden is tested first and wins over the side panel state. "aside" then covers any state
        // other than CenterVisible, such as the left panel showing beside the list.
        if (container->isCenterPanelHidden()) return "hidden";
        return container->state() == kit::SidePanelState::CenterVisible ? "shown" : "aside";
    }

    std::shared_ptr<SearchViewController> panel;
    std::shared_ptr<ImageListViewController> list;
    std::shared_ptr<RecordingFrame> container;

  private:
    int changeTime_ = 0;
};

TEST_F(SearchViewControllerTest, ThePanelIsBuiltInOrderForEachSystemVersion) {
    struct Case {
        std::string version;
        float inset, barHeight, firstRow;
        kit::Rect picture;
    };
    // At 7.0 the inset is one point less than the bar, so the 1-point section header brings the
    // first row to 71 + 1 = 72, exactly the bar's lower edge. At 6.1 the inset equals the bar and
    // the first row starts at 44.5.
    const std::vector<Case> cases{
        {"6.1", 43.5f, 43.5f, 110, {0, 0, 322, 110}},
        {"7.0", 71, 72, 111, {10, 0, 320, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The request log runs on through both versions, so the count is taken before the panel is
        // made and only the increase is compared.
        const std::size_t askedBefore = requested("hotsearch_date.php");
        makePanel(c.version);
        auto view = panel->view();
        EXPECT_EQ(view->backgroundColor(), kit::Color::white());
        ASSERT_EQ(view->subviews().size(), 3u);
        auto background = std::dynamic_pointer_cast<kit::ImageView>(view->subviews()[0]);
        ASSERT_TRUE(background);
        EXPECT_EQ(background->image()->origin(), "testbg");
        EXPECT_EQ(background->frame(), (kit::Rect{0, 0, 320, 568}));
        auto table = panel->listTable();
        EXPECT_EQ(view->subviews()[1], table);
        EXPECT_EQ(view->subviews()[2], panel->searchBarVC()->view());
        EXPECT_EQ(panel->searchBarVC()->delegate(), panel);
        EXPECT_EQ(panel->searchBarVC()->view()->frame(), (kit::Rect{0, 0, 320, c.barHeight}));
        EXPECT_EQ(table->frame(), (kit::Rect{0, 0, 320, 570}));
        EXPECT_EQ(table->style(), kit::TableViewStyle::Grouped);
        EXPECT_EQ(table->contentInset().top, c.inset);
        EXPECT_EQ(table->separatorStyle(), kit::TableViewCellSeparatorStyle::None);
        EXPECT_EQ(table->separatorColor(), kit::Color::clear());
        EXPECT_EQ(table->backgroundColor(), kit::Color::clear());
        EXPECT_TRUE(table->backgroundView());
        EXPECT_EQ(panel->wallpaperModel()->delegrate(), panel);
        EXPECT_EQ(panel->dataDic(), kit::Value::object());
        EXPECT_EQ(table->numberOfRowsInSection(0), 0);
        // The frame's list asks for its pages too; the panel asked once for the words' change time.
        EXPECT_EQ(requested("hotsearch_date.php"), askedBefore + 1);

        answerWords(kWords);
        EXPECT_EQ(rows(), (std::vector<std::string>{"海边/11", "猫/12"}));
        // Only the first row's height depends on the version, 110 or 111; the second is 111 in
        // both.
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), c.firstRow);
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 111);
        // The first row starts under the bar, after the section's 1-point header.
        auto first = row(0);
        EXPECT_EQ(first->convertRectToView(first->bounds(), view.get()).y(), c.inset + 1);
        EXPECT_EQ(first->reuseIdentifier(), "EditorRecommendCell");
        EXPECT_EQ(first->velkImageview()->frame(), c.picture);
        EXPECT_EQ(first->velkImageview()->superview(), first->contentView());
        // The row has no background view: the content view takes the empty frame moved left.
        EXPECT_EQ(first->contentView()->frame(), (kit::Rect{-10, 0, 0, 0}));
        EXPECT_EQ(first->selectionStyle(), kit::TableViewCellSelectionStyle::None);
        // The picture is asked for; its placeholder shows meanwhile.
        EXPECT_TRUE(asked("http://pic.test/a.jpg"));
        EXPECT_TRUE(asked("http://pic.test/b.jpg"));
        EXPECT_EQ(first->velkImageview()->image()->origin(), "searchimage");
    }
}

TEST_F(SearchViewControllerTest, AnswersReplaceTheRowsOnlyWhenTheyHoldAnArrayOfRows) {
    makePanel();
    answerWords(kWords);
    struct Case {
        std::string what, body;
        bool handedOver;  // straight to the panel: the model refuses such an answer and such a stored copy
        std::vector<std::string> rows;
        std::string firstPicture;
    };
    const std::vector<Case> cases{
        {"no rows inside: the rows stay, under the new picture server",
         R"({"hotsearch": [], "root_site": "http://pic2.test/", "recommend": {}})",
         false,
         {"海边/11", "猫/12"},
         "http://pic2.test/a.jpg"},
        {"an answer whose rows are not an array",
         R"({"root_site": "http://pic3.test/", "recommend": {"recommend": "oops"}})",
         true,
         {"海边/11", "猫/12"},
         "http://pic3.test/a.jpg"},
        {"an answer whose recommend is not a dictionary",
         R"({"root_site": "http://pic4.test/", "recommend": ["x"]})",
         true,
         {"海边/11", "猫/12"},
         "http://pic4.test/a.jpg"},
        {"rows that are not dictionaries are skipped; missing fields are empty",
         R"({"hotsearch": [], "root_site": "http://pic.test/", "recommend": {"recommend": )"
         R"(["x", {"pic": "c.jpg", "name": "山", "id": 13}, 5, {}]}})",
         true,
         {"山/13", "/"},
         "http://pic.test/c.jpg"},
        {"an empty array empties the table",
         R"({"hotsearch": [], "root_site": "http://pic.test/", "recommend": {"recommend": []}})",
         false,
         {},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.handedOver) {
            // Calls the panel's model callback directly, so no request is sent and none has to be
            // answered.
            panel->WallpaperModelGetSearchRecommondWordComplete(*kit::parseJson(c.body));
            drain();
        } else {
            postForeground();
            answerWords(c.body);
        }
        EXPECT_EQ(rows(), c.rows);
        if (!c.rows.empty()) {
            // asked() searches the whole request history, so this proves something only because
            // each case expects an address that no earlier case asked for.
            EXPECT_TRUE(asked(c.firstPicture));
        }
        EXPECT_FALSE(errorPanelShown());
    }
    EXPECT_TRUE(asked("http://pic.test/"));  // the row without a picture path
}

// A stored copy the server's answer would be refused for is set aside, and the panel fares as with none:
// the words are asked for once more, and shown, or the error panel says they could not be had.
TEST_F(SearchViewControllerTest, AStoredCopyOfAnotherFormIsSetAsideAndTheWordsAreAskedFor) {
    const auto stored = documents() / "SearchRecommondWord.dat";
    // += appends to the file name without a separator, giving "SearchRecommondWord.dat.corrupt"
    // next to the stored file.
    auto aside = stored;
    aside += ".corrupt";
    makePanel();
    // Starts the panel with no rows and the error panel up. The failing pass must also come before
    // the answered one, since a failure leaves existing rows in place and the table would then not
    // be empty.
    failWords();
    for (bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "failed");
        // Clears the result of the previous pass, so the content checked below can only come from
        // this one.
        kit::AppHome::removeAll(aside);
        ASSERT_TRUE(kit::AppHome::writeAtomically(stored, R"(["海边", "猫"])"));
        postForeground();
        // This answer carries no "date", so it gives no change time and the panel turns to the
        // stored copy. That copy is an array and not a dictionary, so it is moved aside and the
        // words are requested.
        answer(pendingChangeTime(), R"({"time": 1})");
        ASSERT_NE(lastAddress().find("/hotsearch.php?"), std::string::npos);
        EXPECT_FALSE(kit::AppHome::exists(stored));
        EXPECT_EQ(kit::AppHome::readFile(aside), R"(["海边", "猫"])");
        if (answered)
            answerLast(kWords);
        else
            failLast();
        EXPECT_EQ(errorPanelShown(), !answered);
        EXPECT_EQ(rows(),
                  answered ? (std::vector<std::string>{"海边/11", "猫/12"}) : std::vector<std::string>{});
    }
}

TEST_F(SearchViewControllerTest, AFailureShowsTheErrorPanelUnderTheBarAndItsRefreshAsksAgain) {
    makePanel();
    answerWords(kWords);
    postForeground();
    WallpaperKWProgressHUD::showWithStatus("别的", kit::ProgressHUDMaskTypeNone);
    failWords();

    // Whatever the HUD showed is gone; the panel lies under the bar, 30 points left of centre, over
    // the rows it leaves.
    EXPECT_FALSE(hudVisible());
    ASSERT_TRUE(errorPanelShown());
    auto error = panel->searchDataErrorVC();
    auto subviews = panel->view()->subviews();
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[subviews.size() - 2], error->view());
    EXPECT_EQ(subviews.back(), panel->searchBarVC()->view());
    // The panel starts at y 50 while the resting bar at 7.0 is 72 high, so the bar covers its top
    // 22 points. The bar therefore has to stay last among the subviews.
    EXPECT_EQ(error->view()->frame(), (kit::Rect{0, 50, 320, 568}));
    EXPECT_EQ(error->tempImageView()->frame().x(), 30);
    EXPECT_EQ(error->delegate(), panel);
    EXPECT_EQ(rows(), (std::vector<std::string>{"海边/11", "猫/12"}));

    // A refresh that fails ends the HUD and keeps the same panel.
    ASSERT_TRUE(finger.tap(*error->tempBtn()));
    EXPECT_TRUE(panel->isRefresh());
    EXPECT_TRUE(hudVisible());
    EXPECT_EQ(hudText(), "加载中...");
    EXPECT_EQ(hudMask(), kit::ProgressHUDMaskTypeBlack);
    failWords();
    // The HUD is checked after a second has passed, which gives it time to disappear.
    advance(1);
    EXPECT_FALSE(hudVisible());
    EXPECT_FALSE(panel->isRefresh());
    EXPECT_EQ(panel->searchDataErrorVC(), error);
    EXPECT_TRUE(errorPanelShown());

    // One that succeeds says so and takes the panel away.
    ASSERT_TRUE(finger.tap(*error->tempBtn()));
    // This answer has no root_site and its row has no picture path; the word and id are enough for
    // a row.
    answerWords(R"({"hotsearch": [], "recommend": {"recommend": [{"name": "雪", "id": "3"}]}})");
    EXPECT_TRUE(hudVisible());
    EXPECT_EQ(hudText(), "请求成功。");
    EXPECT_EQ(hudIcon(), "hud_success");
    EXPECT_FALSE(panel->isRefresh());
    EXPECT_FALSE(errorPanelShown());
    EXPECT_EQ(rows(), std::vector<std::string>{"雪/3"});
}

TEST_F(SearchViewControllerTest,
       ReturningToTheForegroundRefreshesSilentlyAndOverlappingAnswersComeAsTheyCome) {
    makePanel();
    failWords();
    ASSERT_TRUE(errorPanelShown());

    postForeground();
    answerWords(kWords);
    EXPECT_FALSE(hudVisible());
    EXPECT_FALSE(errorPanelShown());
    EXPECT_EQ(rows(), (std::vector<std::string>{"海边/11", "猫/12"}));

    // A refresh overtaken by a foreground request: the first answer to arrive ends the refresh.
    panel->SearchDataErrorViewRefreshBtnOnClick();
    // The index has to be taken now: once the foreground request is sent, pendingChangeTime()
    // returns that newer one.
    std::size_t refresh = pendingChangeTime();
    postForeground();
    // Answers the foreground request while the refresh's own request still waits. The success
    // message appears all the same, because the refresh state belongs to the panel and not to one
    // request.
    answerWords(kWords);
    EXPECT_EQ(hudText(), "请求成功。");
    // Lets the success message run out, so a HUD visible after the late answer could only come
    // from that answer.
    advance(2);
    answerWordsAt(refresh, kWords);
    EXPECT_FALSE(hudVisible());
}

TEST_F(SearchViewControllerTest, ATypedWordTurnsTheListIntoItsSearchResult) {
    makePanel();
    answerWords(kWords);
    // The baseline for the check further down that starting a search stops the loader.
    ASSERT_TRUE(kit::ImageLoader::shared()->isRunning());

    // Editing slides the list away; a blank word changes nothing but the message.
    ASSERT_TRUE(finger.tap(field()));
    advance(0.3);
    EXPECT_EQ(centre(), "hidden");
    // An ideographic space followed by a plain one: both count as blank, so no search starts and
    // the list keeps its category.
    ASSERT_TRUE(kit::Keyboard::shared().type("\u3000 "));
    kit::Keyboard::shared().pressReturn();
    EXPECT_EQ(hudText(), "请输入搜索内容。");
    EXPECT_TRUE(container->take().empty());
    EXPECT_EQ(listState(), "2 风景/7 风景");
    advance(2);

    ASSERT_TRUE(finger.tap(field()));
    // The trailing ideographic space is trimmed, since the session below is named "海边" without it.
    kit::Keyboard::shared().type("海边\u3000");
    kit::Keyboard::shared().pressReturn();
    drain();
    EXPECT_EQ(container->take(), std::vector<std::string>{"DoSomeSearch"});
    EXPECT_FALSE(kit::ImageLoader::shared()->isRunning());
    // The category's position was kept before the list became a search list.
    EXPECT_TRUE(positions().contains("7"));
    EXPECT_EQ(listState(), "0 海边/ 海边");
    EXPECT_NE(lastAddress().find("http://search.test/"), std::string::npos);
    // The reports cover the whole test: one "searchbox.gif?" for each of the two times the field
    // was tapped, then one click for the real search. The blank attempt sent no click.
    EXPECT_EQ(pings(), (std::vector<std::string>{"searchbox.gif?", "searchbox.gif?", "search.gif?t=click"}));
    advance(1);
    EXPECT_EQ(centre(), "shown");
}

TEST_F(SearchViewControllerTest, ATappedPictureHidesTheListAndSearchesItsWordLater) {
    makePanel();
    answerWords(kWords);
    // Row 1 holds "猫" with id 12, the id that both the report and the later search session carry.
    ASSERT_TRUE(finger.tap(*row(1)->velkImageview()));
    EXPECT_EQ(container->take(), std::vector<std::string>{"DoSomeSearch"});
    EXPECT_EQ(pings(), std::vector<std::string>{"editorrecommend.gif?subject=12"});
    EXPECT_FALSE(kit::ImageLoader::shared()->isRunning());

    std::vector<std::string> log;
    const double start = now();
    // The times are offsets from the tap, and each step advances only by what is left to reach the
    // next one, so they do not add up: 0.1, then 0.24, 0.01 and 1.15. The two samples at 0.34 and
    // 0.35 pin the moment when the list returns with its new session.
    for (double t : {0.1, 0.34, 0.35, 1.5}) {
        advance(start + t - now());
        log.push_back(std::to_string(int(t * 100)) + " " + centre() + " " + listState());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"10 hidden 2 风景/7 风景", "34 hidden 2 风景/7 风景",
                                             "35 shown 0 猫/12 猫", "150 shown 0 猫/12 猫"}));
    EXPECT_TRUE(positions().contains("7"));
}

TEST_F(SearchViewControllerTest, WhileTheFieldIsEditedATapOnThePicturesOnlyEndsTheEditing) {
    makePanel("6.1");
    answerWords(kWords);
    ASSERT_TRUE(finger.tap(field()));
    // The same tap starts a search when the field is not being edited. Here it is used up by
    // closing the keyboard: no search event, no recommendation report, and the list only slides
    // back from hidden to aside.
    ASSERT_TRUE(finger.tap(*row(0)->velkImageview()));
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_TRUE(container->take().empty());
    EXPECT_EQ(pings(), std::vector<std::string>{"searchbox.gif?"});
    advance(1);
    EXPECT_EQ(listState(), "2 风景/7 风景");
    EXPECT_EQ(centre(), "aside");
}

// Escape presses the bar's "取消" while the panel shows, editing or not; over the centre list it does
// nothing.
TEST_F(SearchViewControllerTest, EscapePressesTheCancelButtonOfTheShownPanel) {
    struct Case {
        const char* name;
        bool editing;
        bool panelShown;
        std::vector<std::string> pings;
        std::string centre;
    };
    // Only the first case types a word. Cancelling closes the keyboard but leaves that word in the
    // field, and the list comes back beside the panel, not over it.
    const Case cases[] = {
        {"editing", true, true, {"search.gif?t=cancel"}, "aside"},
        {"not editing", false, true, {"search.gif?t=cancel"}, "aside"},
        {"centre list shown", false, false, {}, "shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makePanel();
        answerWords(kWords);
        if (!c.panelShown) container->showCenterPanelAnimated(false);
        if (c.editing) {
            ASSERT_TRUE(finger.tap(field()));
            kit::Keyboard::shared().type("猫");
            advance(0.5);
        }
        // Reports from earlier cases and from tapping the field are already in the log, so only
        // those added after this point are compared.
        const auto before = pings().size();
        desktop.press(kit::DesktopInput::Key::Escape);
        advance(1);
        // Kept in a local so that begin() and end() below belong to the same vector.
        const auto reports = pings();
        EXPECT_EQ(std::vector<std::string>(reports.begin() + std::ptrdiff_t(before), reports.end()), c.pings);
        EXPECT_FALSE(kit::Keyboard::shared().isVisible());
        EXPECT_EQ(field().text(), c.editing ? "猫" : "");
        EXPECT_EQ(centre(), c.centre);
    }
}

TEST_F(SearchViewControllerTest, EndingTheTypingStateByCallAlsoGivesUpTheKeyboard) {
    for (std::string version : {"6.1", "7.0"}) {
        SCOPED_TRACE(version);
        makePanel(version);
        const float resting = version == "7.0" ? 72 : 43.5f;
        // Not editing: the bar is at rest and stays there.
        panel->searchBarTextEndEdit();
        // A call without editing must not shrink or grow the bar, so its height is compared with
        // the resting value.
        EXPECT_EQ(panel->searchBarVC()->view()->frame().height(), resting);

        ASSERT_TRUE(finger.tap(field()));
        advance(0.5);
        EXPECT_EQ(centre(), "hidden");
        // The keyboard and the bar height are back as soon as the call returns, while the list
        // needs the time advanced below to slide from hidden to aside.
        panel->searchBarTextEndEdit();
        EXPECT_FALSE(kit::Keyboard::shared().isVisible());
        EXPECT_EQ(panel->searchBarVC()->view()->frame().height(), resting);
        advance(0.5);
        EXPECT_EQ(centre(), "aside");
    }
}

}  // namespace
}  // namespace talvex::test
