/*
 * Drives an ImageListSession over a fake transport and checks what it tells its delegate, which
 * requests and reports it sends, and what it stores. A test picks a list with show, answers the
 * update check and then the pages, lets queued work and time run on, and compares the lines the
 * recording screen has collected. The session, transport, defaults and stored lists are shared by
 * the cases of a table, so tests clear stored state where it would carry over and compare request
 * counts as differences.
 */
#include "ImageListView_time/ImageListSession.h"

#include "ListItems.h"
#include "ModelFixture.h"

#include "kit/base/Format.h"
#include "kit/testing/Recorder.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

// The screen's part, written down as lines.
class RecordingScreen : public ImageListSessionDelegate, public kit::testing::Recorder {
  public:
    // The grid offset the session gets when it asks; a test sets it to stand for where the user
    // has scrolled.
    float offset = 0;

    // Each flag adds its word only when set, so a pull-down over a list that stays reads "no
    // update pulled kept".
    void ImageListSessionFoundNoUpdate(bool pulledDown, bool keepsList) override {
        record(std::string("no update") + (pulledDown ? " pulled" : "") + (keepsList ? " kept" : ""));
    }
    void ImageListSessionFoundUpdate() override { record("update"); }
    void ImageListSessionCheckFailed() override { record("check failed"); }
    void ImageListSessionShowsError() override { record("error"); }
    void ImageListSessionReceivedFirstPage() override { record("first page"); }
    void ImageListSessionShowsNoResult() override { record("no result"); }
    void ImageListSessionShowsFirstPage(const std::optional<ImageListContents::Banner>& banner,
                                        std::optional<int> newPictures) override {
        // A present newPictures adds " new" whatever its number; the count itself is not recorded.
        // The banner adds its id, as in "shows first page banner b1 new".
        record("shows first page" + (banner ? " banner " + banner->id : "") + (newPictures ? " new" : ""));
    }
    void ImageListSessionShowsNextPage() override { record("shows next page"); }
    void ImageListSessionDeliveredNextPage() override { record("delivered"); }
    void ImageListSessionNextPageFailed() override { record("page failed"); }
    void ImageListSessionReceivedSearchResult() override { record("search answered"); }
    void ImageListSessionShowsSearchResult() override { record("shows search result"); }
    void ImageListSessionShowsRestoredList(std::optional<float> position) override {
        // A position of 40 reads "restored at 40.00"; without a position the line is plain
        // "restored".
        record("restored" + (position ? kit::format(" at %.2f", double(*position)) : std::string()));
    }
    void ImageListSessionShowsEnd() override { record("end"); }
    void ImageListSessionHidesEnd() override { record("no end"); }
    void ImageListSessionGoesOn() override { record("goes on"); }
    void ImageListSessionCycleEnded() override { record("cycle ended"); }
    std::optional<float> gridOffsetForImageListSession() override { return offset; }
};

class ImageListSessionTest : public ModelFixture {
  protected:
    // The body runs after the members declared at the end of the class are initialised, so session
    // and screen both exist when they are joined.
    ImageListSessionTest() { session->setDelegate(screen); }

    // Opens a list from scratch: the choice is set first, then restart drops the list left behind,
    // and start works on the new choice. A category or daily list begins with its update check, a
    // search with the search itself.
    void show(ListKind kind, const std::string& id, const std::string& name = "name") {
        session->setChoice({kind, id, name});
        session->restart();
        session->start();
        drain();
    }
    // Requests of earlier steps and cases count too, so callers subtract a count taken beforehand.
    std::size_t countOf(const std::string& prefix) const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < transport->count(); ++i)
            n += transport->request(i).url.starts_with(prefix);
        return n;
    }
    // A failing ASSERT leaves only this helper, not the test that called it; the test then runs on
    // with the request unanswered.
    void reply(const std::string& url, const std::string& body) {
        auto index = transport->find(url);
        ASSERT_TRUE(index) << "no request " << url;
        answer(*index, body);
    }
    // Fails the request as if offline; the drain delivers the failure before the caller looks at
    // its effects.
    void failRequest(const std::string& url) {
        auto index = transport->find(url);
        ASSERT_TRUE(index) << "no request " << url;
        transport->fail(*index, kit::Error{kit::ErrorCode::kCannotConnectToHost, "offline"});
        drain();
    }
    // The path is matched as a prefix, so it may stop within the query, as
    // "search.gif?t=returnnull" does.
    std::size_t reportsOf(const std::string& path) const { return countOf("http://ping.test/" + path); }

    // The last argument numbers the first picture, which lets a further page carry on:
    // categoryPage(3) holds 1 to 3 and categoryPage(3, "0", 4) holds 4 to 6. An end of "1" marks
    // the last page.
    static std::string categoryPage(int count, const std::string& end = "0", int first = 1) {
        return kit::Value{{"list_type", "0"},
                          {"count", "500"},
                          {"end", end},
                          {"wallpaper", listItems(count, first)},
                          {"banner", kit::Value::array({kit::Value{{"banner_id", "b1"}}})}}
            .dump();
    }
    static std::string dailyPage(int days, const std::string& end = "0") {
        auto groups = kit::Value::array();
        // Days lie 86400 seconds apart and hold two pictures each, so dailyPage(2) gives D0 at
        // 1700000000 and D1 at 1700086400. With no days the group array stays empty.
        for (int d = 0; d < days; ++d)
            groups.push_back(kit::Value{{"d", std::to_string(1700000000 + d * 86400)},
                                        {"id", "D" + std::to_string(d)},
                                        {"d_wallpaper", listItems(2)}});
        return kit::Value{{"list_type", "1"}, {"count", "90"}, {"end", end}, {"wallpaper", groups}}.dump();
    }
    // A list answered with its first page (its check found a change at time "150").
    void showFirstPage(ListKind kind, const std::string& id, const std::string& page) {
        show(kind, id);
        // The check has to be answered first: the page is asked for only after it, and the page's
        // URL carries the time just answered.
        reply(checkUrl(id), R"({"date":"150"})");
        reply(pageUrl(id, 1, "150"), page);
        // Lets the calls that wait for the grid to have the page come through before the test goes
        // on.
        advance(0.1);
    }
    // Category "7" on its first page.
    void showCategory(const std::string& page = categoryPage(30)) {
        showFirstPage(ListKind::Category, "7", page);
    }

    std::shared_ptr<ImageListSession> session = kit::make<ImageListSession>();
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
};

// A page ends the list when its end is "1" or when it has failed, even if its end says "0". The
// page index moves only with a further page that goes on, so a last further page leaves it at 1. A
// failed further page sends an end report, a failed first page does not.
TEST_F(ImageListSessionTest, EachPageDecidesTheEndOfTheListInOnePlace) {
    struct Case {
        const char* name;
        ListKind kind;
        std::string firstPage;
        // With none, the first page is the one under test.
        std::optional<std::string> nextPage;
        bool ended;
        int pageIndex;
        // Counted from the answered update check until the page has been shown.
        std::size_t endReports;
        std::vector<std::string> events;  // from the last page's answer on
    };
    const Case cases[] = {
        {"a first page that goes on",
         ListKind::Category,
         categoryPage(3),
         std::nullopt,
         false,
         1,
         0,
         {"first page", "shows first page banner b1 new", "no end", "cycle ended"}},
        {"the last first page",
         ListKind::Category,
         categoryPage(3, "1"),
         std::nullopt,
         true,
         1,
         1,
         {"first page", "shows first page banner b1 new", "cycle ended", "end"}},
        {"a failed first page",
         ListKind::Category,
         kit::Value{{"list_type", "0"}, {"count", "1"}, {"fail", "1"}, {"end", "0"}}.dump(),
         std::nullopt,
         true,
         1,
         0,
         {"first page", "shows first page new", "cycle ended", "end"}},
        {"a further page that goes on",
         ListKind::Category,
         categoryPage(3),
         categoryPage(3, "0", 4),
         false,
         2,
         0,
         {"shows next page", "goes on", "delivered"}},
        {"the last further page",
         ListKind::Category,
         categoryPage(3),
         categoryPage(3, "1", 4),
         true,
         1,
         1,
         {"shows next page", "delivered", "end"}},
        {"a failed further page",
         ListKind::Category,
         categoryPage(3),
         kit::Value{{"list_type", "0"}, {"fail", "1"}, {"end", "0"}}.dump(),
         true,
         1,
         1,
         {"shows next page", "delivered", "end"}},
        {"a daily page without days, reported once",
         ListKind::Daily,
         dailyPage(1),
         dailyPage(0, "1"),
         true,
         1,
         1,
         {"shows next page", "delivered", "end"}},
        {"a page of another list goes by its own end",
         ListKind::Daily,
         dailyPage(1),
         categoryPage(3, "0"),
         false,
         2,
         0,
         {"shows next page", "goes on", "delivered"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A time of "150" kept from the case before would equal the one answered below, and the
        // check would then find no change.
        defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
        const std::string id = c.kind == ListKind::Daily ? "200" : "7";
        show(c.kind, id);
        reply(checkUrl(id), R"({"date":"150"})");
        const std::size_t reports = reportsOf("slideend.gif");
        if (c.nextPage) {
            reply(pageUrl(id, 1, "150"), c.firstPage);
            advance(0.1);
            // Drops the first page's lines, so that the expected events begin with the further
            // page.
            screen->take();
            ASSERT_TRUE(session->showNextPage());
            EXPECT_TRUE(session->isNextPageRunning());
            reply(pageUrl(id, 2, "150"), *c.nextPage);
        } else {
            screen->take();
            reply(pageUrl(id, 1, "150"), c.firstPage);
        }
        // The end is known at once; it shows once the grid has the page.
        EXPECT_EQ(session->endPage(), c.ended);
        advance(0.1);
        EXPECT_EQ(screen->take(), c.events);
        EXPECT_EQ(session->pageIndex(), c.pageIndex);
        EXPECT_EQ(reportsOf("slideend.gif") - reports, c.endReports);
        EXPECT_FALSE(session->isRequestRunning());
        // An ended list asks for no further page.
        EXPECT_EQ(session->showNextPage(), !c.ended);
    }
}

// While a check or a page is running, a pull-down and a next page are both turned down and send
// nothing.
TEST_F(ImageListSessionTest, OneRequestAtATime) {
    enum class Running { Nothing, Check, NextPage };
    struct Case {
        const char* name;
        Running running;
        // A plain function pointer is enough because the lambdas capture nothing; the session
        // comes in as the argument.
        bool (*act)(ImageListSession&);
        bool asked;
        std::size_t checks, pages;  // sent by the act
    };
    const auto refresh = [](ImageListSession& s) { return s.refresh(); };
    const auto nextPage = [](ImageListSession& s) { return s.showNextPage(); };
    // The wrapper returns true whatever askForUpdate does, so in its row the zero counts are what
    // show that no check goes out while the page loads.
    const auto update = [](ImageListSession& s) {
        s.askForUpdate();
        return true;
    };
    const Case cases[] = {
        {"a pull-down", Running::Nothing, refresh, true, 1, 0},
        {"a pull-down while the check runs", Running::Check, refresh, false, 0, 0},
        {"a pull-down while a page loads", Running::NextPage, refresh, false, 0, 0},
        {"a next page", Running::Nothing, nextPage, true, 0, 1},
        {"a next page while the check runs", Running::Check, nextPage, false, 0, 0},
        {"a next page while one loads", Running::NextPage, nextPage, false, 0, 0},
        {"an update check while a page loads", Running::NextPage, update, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
        showCategory();
        if (c.running == Running::Check) session->askForUpdate();
        if (c.running == Running::NextPage) session->showNextPage();
        // Counted once the running request has been sent, so the differences below hold only what
        // the act itself sends.
        const std::size_t checks = countOf(checkUrl("7")), pages = countOf(content("wallpapers.php?"));
        EXPECT_EQ(c.act(*session), c.asked);
        EXPECT_EQ(countOf(checkUrl("7")) - checks, c.checks);
        EXPECT_EQ(countOf(content("wallpapers.php?")) - pages, c.pages);
        // Holds in each row, be it for the request already running or for the one the act has
        // sent.
        EXPECT_TRUE(session->isRequestRunning());
    }
    // A pull-down keeps the top as the position, reports itself and marks the check as its own.
    defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
    // The last row left a page loading, which would make refresh return false, so the list is
    // opened afresh.
    showCategory();
    const std::size_t reports = reportsOf("slideupdate.gif");
    ASSERT_TRUE(session->refresh());
    // Positions are kept per list id, as text with six decimals.
    EXPECT_EQ(kit::text(defaults().objectForKey("imagelistPositionByCate"), "7"), "-255.000000");
    EXPECT_EQ(reportsOf("slideupdate.gif") - reports, 1u);
    EXPECT_TRUE(session->isPullDownUpdate());
    // A search list has no pull-down.
    show(ListKind::Search, "", "猫");
    // The search is ended through its error callback first, since a running request would also
    // make refresh return false.
    session->WallpaperModelGetSearchWordError();
    EXPECT_FALSE(session->refresh());
}

// A further page is taken only after a first page has been accepted, even one without days. In the
// other cases the request still goes out, but its answer adds no section.
TEST_F(ImageListSessionTest, AFurtherPageFollowsOnlyAFirstPageAndWhatIsStoredReadsBack) {
    struct Case {
        const char* name;
        // A std::function, because these lambdas capture the fixture.
        std::function<void()> reach;
        std::string nextPage;
        bool taken;
    };
    const std::string categoryEnd =
        kit::Value{{"list_type", "0"}, {"end", "1"}, {"wallpaper", listItems(2)}}.dump();
    const Case cases[] = {
        {"its first check failed",
         [this] {
             show(ListKind::Category, "7");
             failRequest(checkUrl("7"));
         },
         categoryEnd, false},
        {"its first page was refused for its form",
         [this] { showCategory(R"({"wallpaper":{"aa":1},"end":"0"})"); }, categoryEnd, false},
        {"its first check failed after a list left at page 3",
         [this] {
             showCategory();
             for (int page = 2; page <= 3; ++page) {
                 session->showNextPage();
                 // 1 + 3 * page starts page 2 at picture 7 and page 3 at picture 10.
                 reply(pageUrl("7", page, "150"), categoryPage(3, "0", 1 + 3 * page));
             }
             // The page count reached on list "7" must not pass for a first page of list "8".
             show(ListKind::Category, "8");
             failRequest(checkUrl("8"));
         },
         categoryEnd, false},
        {"its daily first page had no days", [this] { showFirstPage(ListKind::Daily, "200", dailyPage(0)); },
         dailyPage(2, "1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A list stored by an earlier case would be restored when the check fails, and the case
        // would no longer start from nothing.
        kit::AppHome::removeAll(documents() / "imageListData");
        defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
        c.reach();
        advance(0.1);
        ASSERT_TRUE(session->showNextPage());
        // The cases end on different lists and times, so the newest request is answered instead of
        // one found by its URL.
        answerLast(c.nextPage);
        advance(0.1);
        // dailyPage(2) gives one section for each day, hence 2; a page that is not taken leaves 0.
        EXPECT_EQ(session->contents().sectionCount(), c.taken ? 2 : 0);
        // Whatever the list stored reads back as a list.
        for (const std::string id : {"7", "8", "200"})
            if (auto stored = model->wallpaperReadListDataForKey(id)) {
                SCOPED_TRACE(id);
                EXPECT_TRUE(ImageListContents::fromSnapshot(*stored));
            }
    }
}

TEST_F(ImageListSessionTest, AListEndsAtTheMostPagesItsStoredCopyCanCount) {
    showCategory();
    ImageListContents::Place place;
    place.pageIndex = ImageListContents::kMaxPages;
    place.id = "7";
    // Restoring a snapshot that names the highest page puts the session there without loading all
    // the pages before it.
    ASSERT_TRUE(session->restore(session->contents().snapshotValue(place)));
    ASSERT_TRUE(session->showNextPage());
    // The page says "0", so the end expected below comes from the limit alone. Its pictures go on
    // from the thirty already shown.
    answerLast(categoryPage(3, "0", 31));
    advance(0.1);
    EXPECT_TRUE(session->endPage());
    // The index stays at the limit instead of counting past what a snapshot can be read back with.
    EXPECT_EQ(session->pageIndex(), ImageListContents::kMaxPages);
    auto stored = model->wallpaperReadListDataForKey("7");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(ImageListContents::fromSnapshot(*stored));
}

// A change asks for the first page. No change keeps the list shown, else restores the stored one,
// else asks for the first page. A failed check restores the stored list or shows the error. Rows
// without "cycle ended" are those where the first page has just been asked for, so the cycle is
// still running.
TEST_F(ImageListSessionTest, TheUpdateCheckShowsTheListShownTheStoredOneTheFirstPageOrTheError) {
    struct Case {
        const char* name;
        bool shown, stored, pulledDown;
        std::optional<std::string> check;  // none: the check fails
        std::vector<std::string> events;
        std::size_t firstPages;
    };
    const Case cases[] = {
        {"no change under a pull-down",
         true,
         false,
         true,
         R"({"date":"150"})",
         {"no update pulled kept", "cycle ended"},
         0},
        {"no change, the stored list",
         false,
         true,
         false,
         R"({"date":"150"})",
         {"no update", "no end", "restored at 40.00", "cycle ended"},
         0},
        {"no change, nothing to show", false, false, false, R"({"date":"150"})", {"no update"}, 1},
        {"a change", true, false, false, R"({"date":"160"})", {"update"}, 1},
        {"a failure, the stored list",
         false,
         true,
         false,
         std::nullopt,
         {"check failed", "no end", "restored at 40.00", "cycle ended"},
         0},
        {"a failure, nothing stored",
         false,
         false,
         false,
         std::nullopt,
         {"check failed", "error", "cycle ended"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showCategory();
        // Work still queued runs before the folder is removed, so a late store of the first page
        // cannot bring the file back.
        drain();
        kit::AppHome::removeAll(documents() / "imageListData");
        // The screen's offset and the saved position agree on 40, the value a restored list has to
        // come back with.
        screen->offset = 40;
        session->savePosition(40);
        if (c.stored) session->save();
        drain();
        // Empties the list but keeps the choice, so the check still goes out for category "7".
        if (!c.shown) session->restart();
        if (c.pulledDown)
            session->refresh();
        else
            session->askForUpdate();
        // Taken between sending the check and answering it, so the difference counts the page
        // request the answer leads to.
        const std::size_t pages = countOf(content("wallpapers.php?"));
        screen->take();
        if (c.check)
            reply(checkUrl("7"), *c.check);
        else
            failRequest(checkUrl("7"));
        EXPECT_EQ(screen->take(), c.events);
        EXPECT_EQ(countOf(content("wallpapers.php?")) - pages, c.firstPages);
        if (c.stored) {
            EXPECT_EQ(session->contents().imageCount(0), 30);
            // In the failure row the check brings no date, so this "150" cannot have come from its
            // answer.
            EXPECT_EQ(session->updateTime(), "150");
        }
    }
}

TEST_F(ImageListSessionTest, AFirstPageReadForContentTheListLeftIsOnlyStoredForIt) {
    show(ListKind::Category, "8", "other");
    // Hands the page straight to the session's callback, with no request answered; it belongs to
    // list "8", the choice at this moment.
    session->WallpaperModelUpdateWallpaperListComplete(kit::parseJson(categoryPage(5, "1")).value(), "77");
    // The list moves on before the page has been read.
    show(ListKind::Category, "9", "third");
    screen->take();
    drain();
    EXPECT_TRUE(session->contents().isEmpty());
    EXPECT_EQ(screen->take(), std::vector<std::string>{});
    auto kept = model->wallpaperReadListDataForKey("8");
    ASSERT_TRUE(kept);
    // Name, end mark and position are those of list "8", although "9" is current by the time of
    // the store. The list was not scrolled, so its position is the top.
    EXPECT_EQ(kit::text(*kept, "listShowName"), "other");
    EXPECT_EQ(kit::text(*kept, "isEndPage"), "1");
    EXPECT_EQ(kit::text(*kept, "scrollviewPosition"), "-255.000000");
    EXPECT_EQ(kit::get(kit::get(kit::get(*kept, "smallPicurlArray"), 0), "images").size(), 5u);
}

// Results arrive all at once, so a list with results has ended, while an empty or failed search is
// not marked as ended. Only the empty answer sends a report. Here "cycle ended" comes before the
// lines about the answer, not after them.
TEST_F(ImageListSessionTest, ASearchShowsItsResultsAsAListThatHasEnded) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;  // none: the search fails
        std::vector<std::string> events;
        int results;
        std::size_t emptyReports;
    };
    const Case cases[] = {
        {"results",
         R"({"wallpaper":[{"ae":"/a","aa":"s1"},{"ae":"/b","aa":"s2"}]})",
         {"cycle ended", "search answered", "shows search result", "end"},
         2,
         0},
        {"none", R"({"wallpaper":[]})", {"cycle ended", "search answered", "no result"}, 0, 1},
        {"a failure", std::nullopt, {"cycle ended", "error"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(ListKind::Search, "", "猫");
        screen->take();
        const std::size_t reports = reportsOf("search.gif?t=returnnull");
        if (c.answer)
            answerLast(*c.answer);
        else
            failLast();
        EXPECT_EQ(screen->take(), c.events);
        EXPECT_EQ(session->contents().imageCount(0), c.results);
        EXPECT_EQ(session->endPage(), c.results > 0);
        EXPECT_EQ(reportsOf("search.gif?t=returnnull") - reports, c.emptyReports);
        // Never stored: a word could name a category's file.
        session->save();
        // Gives a queued write the chance to land; without it the missing folder would prove
        // nothing.
        drain();
        EXPECT_FALSE(kit::AppHome::exists(documents() / "imageListData"));
    }
}

}  // namespace
}  // namespace talvex::test
