/*
 * Drives the image list through opening, paging, pull-down and failure with scripted server
 * replies, and checks what the session, grid, tips, usage reports and stored snapshot then hold. A
 * category or daily list opens in two steps: an update check returns a date, and that date becomes
 * part of the page address. The check must therefore be answered before the page request can be
 * found. Stored update times and snapshots survive from one opening to the next within a test, so
 * loops that reopen one id clear the stored time first. Simulated time has to be advanced before
 * delayed effects such as the end view are checked.
 */
#include "ImageListFixture.h"

#include "BannerView/BannerViewController.h"
#include "ImageListView_time/LastpageViewController.h"
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"
#include "KWPullToRefresh/KWInfiniteScrolling.h"
#include "KWPullToRefresh/KWInfiniteScrollingView.h"
#include "KWPullToRefresh/KWPullToRefresh.h"
#include "KWPullToRefresh/KWPullToRefreshView.h"
#include "SearchView/SearchDataErrorViewController.h"
#include "VELKAppDelegate.h"

#include "kit/base/Date.h"
#include "kit/base/DeviceProfile.h"
#include "kit/base/Gb18030.h"
#include "kit/base/TimeZone.h"
#include "kit/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <optional>

namespace talvex::test {
namespace {

using ImageListPagesTest = ImageListFixture;

// Opens the list three times on one controller and checks the state between the restart and the
// first answer: the grid is transparent, the loading panel shows and exactly one request has gone
// out. The requests are never answered with content, so nothing here depends on page parsing.
TEST_F(ImageListPagesTest, RestartPreparesTheGridForEachListType) {
    struct Case {
        ListKind kind;
        float topInset;
        bool pullDown;
        std::string request;
    };
    const Case cases[] = {
        {ListKind::Search, 72, false, "http://search.test/iosquery?word=name&"},
        {ListKind::Daily, 0, true, checkUrl("7")},
        {ListKind::Category, 255, true, checkUrl("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Daily and category use the same check address for id 7, so the count is compared with
        // its value before the opening. Without this the category case would also see the daily
        // case's request.
        const auto before = countOf(c.request);
        open(c.kind, "7");
        auto grid = list->collectionView();
        EXPECT_EQ(grid->contentInset().top, c.topInset);
        EXPECT_EQ(pullToRefreshView(*grid) != nullptr, c.pullDown);
        EXPECT_EQ(grid->alpha(), 0);
        EXPECT_TRUE(loadingShows());
        EXPECT_TRUE(list->loadingActivityIndicatior()->isAnimating());
        if (c.kind != ListKind::Category) {
            EXPECT_TRUE(list->myBannerVC()->view()->isHidden());
        }
        // A search goes straight to its results request, while the other two kinds begin with the
        // update check.
        EXPECT_EQ(countOf(c.request) - before, 1u) << c.request;
        EXPECT_EQ(list->pravikImageView() != nullptr, c.kind == ListKind::Daily);
        // Ends the request as cancelled, so the next case doesn't start with this one still
        // pending. Calling value() also requires that the request was really found.
        fail(lastTo(c.request).value(), kit::ErrorCode::kCancelled);
    }
    // The load-more footer came with the first restart only; later restarts leave room for it.
    EXPECT_EQ(list->collectionView()->contentInset().bottom, 50);
    // The footer is found by its type among the grid's subviews, because the point is how many
    // were added over three restarts, not which one the list currently uses.
    int footers = 0;
    for (const auto& v : list->collectionView()->subviews())
        if (std::dynamic_pointer_cast<KWInfiniteScrollingView>(v)) ++footers;
    EXPECT_EQ(footers, 1);
    // Two restarts show one loading panel.
    open(ListKind::Category, "7");
    // Compares by pointer with the current loading panel. The category list was opened twice in a
    // row, so a restart that added the panel again would give 2.
    int panels = 0;
    for (const auto& v : list->view()->subviews())
        if (v == list->loadingView()) ++panels;
    EXPECT_EQ(panels, 1);
}

// Follows one category page of three pictures into everything it feeds: grid, banner, session,
// tip, kept count and snapshot.
TEST_F(ImageListPagesTest, CategoryFirstPageIsInstalledShownCountedAndStored) {
    showCategory(3);
    EXPECT_EQ(images(), (std::vector<std::string>{"http://img.test/t1.jpg", "http://img.test/t2.jpg",
                                                  "http://img.test/t3.jpg"}));
    // Each entry reads id, section and row, with H in front of a header photo. The banner's photo
    // takes row 0 of a category, so the pictures start at row 1 and this list is one longer than
    // images().
    EXPECT_EQ(photos(), (std::vector<std::string>{"Hb1:0:0", "p1:0:1", "p2:0:2", "p3:0:3"}));
    EXPECT_EQ(banner().imageUrl, "http://img.test/b.jpg?" + hrv());
    EXPECT_EQ(banner().captionUrl, "http://img.test/bt.png?" + hrv());
    EXPECT_TRUE(requested("http://img.test/b.jpg?" + hrv()));
    EXPECT_TRUE(requested("http://img.test/bt.png"));
    EXPECT_EQ(list->myBannerVC()->bannerID(), "b1");
    EXPECT_FALSE(list->myBannerVC()->view()->isHidden());
    EXPECT_EQ(list->collectionView()->alpha(), 1);
    EXPECT_FALSE(loadingShows());
    // The rest position is the negative of the top inset: 255 points are kept free above the first
    // line for the banner, so the grid starts at -255.
    EXPECT_EQ(list->collectionView()->contentOffset().y, -255);
    EXPECT_EQ(list->session()->kind(), ListKind::Category);
    EXPECT_EQ(list->session()->pageIndex(), 1);
    EXPECT_EQ(list->session()->updateTime(), "150");
    EXPECT_FALSE(list->session()->endPage());
    EXPECT_FALSE(list->session()->isRequestRunning());
    // First visit: a random 14 to 41 new pictures, and the server's count kept.
    const int shown = kit::intOfText(tip().substr(std::string("更新了").size()));
    EXPECT_GE(shown, 14);
    EXPECT_LE(shown, 41);
    EXPECT_EQ(ImageListSession::getPicCountByCateID("7"), 500);
    auto snapshot = stored("7");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(kit::text(*snapshot, "myListType"), "2");
    EXPECT_EQ(kit::text(*snapshot, "isEndPage"), "0");
    // Three pictures and the banner's photo make 4.
    EXPECT_EQ(kit::get(*snapshot, "bigPicurlArray").size(), 4u);
}

// The tip shows the server's count minus the stored one when that is positive, as 500 - 480 = 20.
// With no growth (500 to 500) or a drop (500 to 490) it shows a random number from 14 to 41
// instead. Results too large for 32 bits stop at 2147483647: from -2147483647 to 2147483647 the
// true difference would be 4294967294.
TEST_F(ImageListPagesTest, NewPictureCountComparesWithTheStoredCount) {
    struct Case {
        std::string stored;
        std::string server;
        int low, high;
    };
    const Case cases[] = {
        {"480", "500", 20, 20},
        {"500", "500", 14, 41},
        {"500", "490", 14, 41},
        {"-2147483647", "2147483647", 2147483647, 2147483647},  // no overflow
        {"0", "99999999999", 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored + " -> " + c.server);
        defaults().setObject(kit::Value{{"7", c.stored}}, "WallPaperCountByCate");
        // With the stored time gone, the date 150 counts as news in every round. If it stayed, the
        // second round would find no change, and neither the page request nor the count tip would
        // come.
        defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
        open(ListKind::Category, "7");
        reply(checkUrl("7"), R"({"date":"150"})");
        auto page = kit::parseJson(categoryPage(2)).value();
        page["count"] = c.server;
        reply(pageUrl("7", 1, "150"), page.dump());
        const int shown = kit::intOfText(tip().substr(std::string("更新了").size()));
        EXPECT_GE(shown, c.low);
        EXPECT_LE(shown, c.high);
        // The count itself is capped as well as the difference: 99999999999 is held as 2147483647,
        // while 490 stays 490. The comparison is made in long long so that the large value can be
        // written at all.
        EXPECT_EQ(list->session()->allWallpaperCount(),
                  std::min<long long>(kit::intOfText(c.server), 2147483647));
    }
}

// Checks how server days become sections: the date title follows the device's time zone, subjects
// are unescaped, and a day without a time is left out.
TEST_F(ImageListPagesTest, DailyFirstPageBuildsDaysInTheDevicesZone) {
    auto profile = kit::DeviceProfile::current();
    // The zone has to be set before the page arrives, because the section titles are built from it
    // then.
    profile.setTimeZone(kit::TimeZone::named("Asia/Shanghai").value());
    kit::DeviceProfile::set(profile);
    // Day B has an empty time and is dropped together with its three pictures. C therefore becomes
    // section 1 instead of 2, and two sections remain.
    auto days = kit::Value::array({day("1700000000", 2, "A"), day("", 3, "B"), day("1700086400", 1, "C")});
    days[0]["subject"] = kit::Gb18030::escapeComponent("精选壁纸").value();
    days[2]["subject"] = "%G1x";  // not an escape: shown as received
    open(ListKind::Daily, "200");
    reply(checkUrl("200"), R"({"date":"9"})");
    reply(pageUrl("200", 1, "9"), dailyPage(days));

    ASSERT_EQ(list->session()->contents().sectionCount(), 2);
    EXPECT_EQ(sectionTitle(0),
              "2023-11-15|精选壁纸");  // 22:13 UTC is the next day there
    EXPECT_EQ(sectionTitle(1), "2023-11-16|%G1x");
    // In a daily list the day's header photo has row -1 and its pictures start at 0, so a
    // picture's row equals its item number in the grid. This differs from a category, where the
    // banner's photo holds row 0.
    EXPECT_EQ(photos(), (std::vector<std::string>{"HA:0:-1", "p1:0:0", "p2:0:1", "HC:1:-1", "p1:1:0"}));
    EXPECT_EQ(list->session()->contents().daySections(), 2);
    EXPECT_EQ(list->session()->contents().dayHeader(1)->id, "C");
    EXPECT_EQ(list->session()->contents().dayHeader(1)->captionUrl, "http://img.test/Ct.png");
    EXPECT_EQ(list->session()->contents().advertisement(), "http://img.test/ad.png");
    EXPECT_EQ(list->session()->kind(), ListKind::Daily);
    ASSERT_TRUE(list->pravikImageView());
    // The advertisement is an 80 point strip along the bottom of the 568 point high view, so its
    // top is at 488.
    EXPECT_EQ(list->pravikImageView()->frame(), (kit::Rect{0, 568 - 80, 320, 80}));
    EXPECT_EQ(list->collectionView()->contentOffset().y, 0);

    // The next page numbers its days on from the last one.
    list->showNextPageData();
    reply(pageUrl("200", 2, "9"), dailyPage(kit::Value::array({day("1700172800", 1, "D")})));
    // Sections 0 and 1 are taken by A and C, so D's picture gets section 2, although its page
    // counts its own days from the start.
    EXPECT_EQ(photos().back(), "p1:2:0");
    EXPECT_EQ(list->session()->contents().daySections(), 3);
}

// The list goes on only for an "end" of "0" without a failure mark. An absent "end" counts as the
// end, and a "fail" of "1" ends the list even beside "end":"0". The failed case differs in one
// way: it isn't reported as a list scrolled to its end.
TEST_F(ImageListPagesTest, FirstPageDecidesTheEndOfTheList) {
    struct Case {
        const char* name;
        // An empty optional means the reply doesn't contain the field at all, which is a different
        // case from the field being "0".
        std::optional<std::string> fail, end;
        bool ends;
        bool reported;
    };
    const Case cases[] = {
        {"failed", "1", "0", true, false},
        {"more", std::nullopt, "0", false, false},
        {"last", std::nullopt, "1", true, true},
        {"no end", std::nullopt, std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
        open(ListKind::Category, "7");
        reply(checkUrl("7"), R"({"date":"150"})");
        auto page = kit::parseJson(categoryPage(30)).value();
        // categoryPage may already have written an end, so it is removed first. Otherwise the "no
        // end" case would not test an absent field.
        page.erase("end");
        if (c.fail) page["fail"] = *c.fail;
        if (c.end) page["end"] = *c.end;
        const auto before = pings().size();
        reply(pageUrl("7", 1, "150"), page.dump());
        // The flag is set at once, so the snapshot taken now knows the list has ended.
        EXPECT_EQ(list->session()->endPage(), c.ends);
        EXPECT_EQ(kit::text(stored("7").value(), "isEndPage"), c.ends ? "1" : "0");
        // The session's flag changes with the reply, but the end view comes a moment later, so
        // time must pass before it is looked for.
        advance(0.1);
        EXPECT_EQ(endViewShows(), c.ends);
        EXPECT_EQ(pings().size() - before, c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(pings().back(), "slideend.gif?cate_id=7&");
        }
        auto footer = infiniteScrollingView(*list->collectionView());
        EXPECT_EQ(footer->enabled(), !c.ends);
        EXPECT_EQ(footer->isHidden(), c.ends);
    }
}

// Walks pages 2 and 3 of a category, with one failure of page 3 in between. The footer is disabled
// while a page loads, and it is enabled again after success and after failure alike.
TEST_F(ImageListPagesTest, FurtherPagesAppendUntilTheLastOne) {
    showCategory(30);
    list->showNextPageData();
    auto footer = infiniteScrollingView(*list->collectionView());
    EXPECT_FALSE(footer->enabled());
    list->showNextPageData();  // the footer refuses a second request
    EXPECT_EQ(countOf(content("wallpapers.php?cate_id=7&p=2")), 1u);

    reply(pageUrl("7", 2, "150"), categoryPage(3, "0", 31));
    EXPECT_EQ(images().size(), 33u);
    // The second page starts at picture 31, and its rows continue behind the 30 pictures and the
    // banner's photo, so p33 has row 33.
    EXPECT_EQ(photos().back(), "p33:0:33");
    EXPECT_EQ(list->session()->pageIndex(), 2);
    EXPECT_TRUE(footer->enabled());

    // A failed page is asked again.
    list->showNextPageData();
    failRequest(pageUrl("7", 3, "150"));
    EXPECT_TRUE(hudVisible());
    EXPECT_EQ(hudText(), "加载失败,请检查网络连接");
    EXPECT_TRUE(footer->enabled());
    EXPECT_EQ(list->session()->pageIndex(), 2);
    list->showNextPageData();
    // The page index stayed at 2 after the failure, so the next request is for page 3 again and
    // the same address has been asked twice.
    EXPECT_EQ(countOf(pageUrl("7", 3, "150")), 2u);

    reply(pageUrl("7", 3, "150"), categoryPage(1, "1", 34));
    EXPECT_TRUE(list->session()->endPage());
    // The last page adds its picture without moving the page index on: it stays at 2 although page
    // 3 has been shown.
    EXPECT_EQ(list->session()->pageIndex(), 2);
    EXPECT_EQ(pings().back(), "slideend.gif?cate_id=7&");
    advance(0.1);
    EXPECT_TRUE(endViewShows());
    // 30 + 3 + 1 pictures and the banner's photo give 35, so the snapshot was written again after
    // the last page.
    EXPECT_EQ(kit::get(stored("7").value(), "bigPicurlArray").size(), 35u);
    list->showNextPageData();
    EXPECT_EQ(countOf(content("wallpapers.php?cate_id=7&p=4")), 0u);
}

// The keys and the wheel load the next page as a finger's pull-up at the end does, and only then; only
// F5 refreshes, as a pull-down does.
TEST_F(ImageListPagesTest, KeysAndTheWheelPullUpAtTheEndAndOnlyF5PullsDown) {
    using Key = kit::DesktopInput::Key;
    // Loading means the next page was already asked for before the input, and Ended means the
    // first page itself was marked as the last.
    enum class Footer { Enabled, Loading, Ended };
    enum class Place { Top, Middle, End };
    struct Case {
        const char* name;
        Footer footer;
        Place place;
        std::optional<Key> key;  // none: a notch of the wheel, down at the end, up elsewhere
        int nextPages;
        int refreshes;
    };
    const Case cases[] = {
        {"end at the end", Footer::Enabled, Place::End, Key::End, 1, 0},
        {"page down at the end", Footer::Enabled, Place::End, Key::PageDown, 1, 0},
        {"wheel down at the end", Footer::Enabled, Place::End, std::nullopt, 1, 0},
        {"end while the next page loads", Footer::Loading, Place::End, Key::End, 0, 0},
        {"wheel down while the next page loads", Footer::Loading, Place::End, std::nullopt, 0, 0},
        {"end of a list that has ended", Footer::Ended, Place::End, Key::End, 0, 0},
        {"wheel up at the top", Footer::Enabled, Place::Top, std::nullopt, 0, 0},
        {"home at the top", Footer::Enabled, Place::Top, Key::Home, 0, 0},
        {"f5 at the top", Footer::Enabled, Place::Top, Key::Refresh, 0, 1},
        {"f5 in the middle", Footer::Enabled, Place::Middle, Key::Refresh, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
        showCategory(30, c.footer == Footer::Ended ? "1" : "0");
        if (c.footer == Footer::Loading) list->showNextPageData();
        auto grid = list->collectionView();
        // The offsets are read after the page is shown, because the end depends on the content's
        // height and the top on the inset.
        const float top = grid->minimumOffset().y, end = grid->maximumOffset().y;
        grid->setContentOffset({0, c.place == Place::Top   ? top
                                   : c.place == Place::End ? end
                                                           : (top + end) / 2});
        // Counted after the Loading case has sent its own request for page 2, so only requests
        // caused by the key or wheel make a difference.
        const auto pages = countOf(pageUrl("7", 2, "150"));
        // Refreshes are counted by their usage report, which refresh() sends. The reports are held
        // in one local vector, so that begin and end belong to the same sequence.
        const auto refreshes = [this] {
            const auto reports = pings();
            return std::count(reports.begin(), reports.end(), "slideupdate.gif?cate_id=7&");
        };
        const auto refreshesBefore = refreshes();
        // A wheel notch of -1 scrolls down and +1 scrolls up. The upward notch at the top is the
        // interesting one: it must not act as a pull-down.
        if (c.key)
            desktop.press(*c.key);
        else
            desktop.wheel({160, 400}, {0, c.place == Place::End ? -1.0f : 1.0f});
        advance(1);
        EXPECT_EQ(int(countOf(pageUrl("7", 2, "150")) - pages), c.nextPages);
        EXPECT_EQ(refreshes() - refreshesBefore, c.refreshes);
    }
}

// Answers a category's second page with a daily page. Its pictures are dropped and the list keeps
// its kind, but the page index still moves to 2, so the next request would be for page 3 rather
// than this one again.
TEST_F(ImageListPagesTest, FurtherPageOfAnotherListTypeAddsNothing) {
    showCategory(30);
    list->showNextPageData();
    reply(pageUrl("7", 2, "150"), dailyPage(kit::Value::array({day("1700000000", 2, "A")})));
    EXPECT_EQ(images().size(), 30u);
    EXPECT_EQ(list->session()->kind(), ListKind::Category);
    EXPECT_EQ(list->session()->contents().daySections(), 0);
    EXPECT_EQ(list->session()->pageIndex(), 2);  // paging goes on
}

// The further page has no days and also carries the end mark. Both together must lead to a single
// end report.
TEST_F(ImageListPagesTest, EmptyDailyFurtherPageEndsTheListOnce) {
    open(ListKind::Daily, "200");
    reply(checkUrl("200"), R"({"date":"9"})");
    reply(pageUrl("200", 1, "9"), dailyPage(kit::Value::array({day("1700000000", 2, "A")})));
    const auto before = pings().size();
    list->showNextPageData();
    reply(pageUrl("200", 2, "9"), dailyPage(kit::Value::array(), "1"));
    EXPECT_EQ(pings().size() - before, 1u);
    EXPECT_TRUE(list->session()->endPage());
    advance(0.1);
    EXPECT_TRUE(endViewShows());
}

// Covers the three outcomes of a check that finds nothing new: a shown list stays, an empty grid
// is filled from the stored snapshot, and with no snapshot the first page is requested after all.
TEST_F(ImageListPagesTest, UpdateCheckWithoutChange) {
    // A shown list: the pull-down says so and slides the bar back; the grid stays.
    showCategory(30);
    list->refresh();
    EXPECT_EQ(pings().back(), "slideupdate.gif?cate_id=7&");
    // The direction is 1 while the top bar slides away and 0 once it rests; a slide back in is
    // marked 2.
    EXPECT_EQ(list->toolbarmoveDirection(), 1);
    reply(checkUrl("7"), R"({"date":"150"})");
    EXPECT_EQ(tip(), "暂无更新");
    EXPECT_EQ(images().size(), 30u);
    advance(2.1);
    EXPECT_EQ(list->topNavigationVC()->view()->frame().y(), 0);
    EXPECT_EQ(list->toolbarmoveDirection(), 0);

    // Nothing shown: the stored list comes back, without a tip.
    open(ListKind::Category, "7");
    // The date equals the stored 150, so no page is asked for and the 30 pictures can come only
    // from the snapshot.
    reply(checkUrl("7"), R"({"date":"150"})");
    EXPECT_EQ(images().size(), 30u);
    EXPECT_EQ(list->session()->updateTime(), "150");
    EXPECT_FALSE(loadingShows());

    // Nothing shown and nothing stored: the first page is asked with the stored time.
    list->session()->model()->savePicUpdateTimeByCateID("8", "120");
    open(ListKind::Category, "8");
    // The reply has no "date" and is treated as no change. The page address then uses the 120
    // saved above, since the server gave nothing to replace it.
    reply(checkUrl("8"), R"({"time":"1"})");
    EXPECT_TRUE(pending(pageUrl("8", 1, "120")));
    reply(pageUrl("8", 1, "120"), categoryPage(4));
    EXPECT_EQ(images().size(), 4u);
    EXPECT_EQ(tip().find("更新了"), std::string::npos);
}

// The same failure has two results, depending on storage: for id 9 nothing is stored at first, so
// the error panel appears. After a page has been shown, its snapshot is used instead.
TEST_F(ImageListPagesTest, FailedCheckShowsTheStoredListOrTheErrorPanel) {
    open(ListKind::Category, "9");
    failRequest(checkUrl("9"));
    EXPECT_TRUE(hudVisible());
    EXPECT_EQ(hudText(), "加载失败,请检查网络连接");
    EXPECT_TRUE(errorPanelShows());
    EXPECT_FALSE(loadingShows());
    EXPECT_FALSE(list->loadingActivityIndicatior()->isAnimating());

    // The panel's refresh runs the check again, once while it runs.
    list->SearchDataErrorViewRefreshBtnOnClick();
    list->SearchDataErrorViewRefreshBtnOnClick();
    // One check failed and one was started by the panel. The second press was ignored because that
    // check was still running.
    EXPECT_EQ(countOf(checkUrl("9")), 2u);
    reply(checkUrl("9"), R"({"date":"5"})");
    reply(pageUrl("9", 1, "5"), categoryPage(2));
    EXPECT_FALSE(errorPanelShows());
    EXPECT_EQ(images().size(), 2u);

    // With a stored list the failure restores it.
    open(ListKind::Category, "9");
    failRequest(checkUrl("9"));
    EXPECT_FALSE(errorPanelShows());
    EXPECT_EQ(images().size(), 2u);
}

// The pull-down mark is left set when its check fails. It is consumed by the next check that
// succeeds, whoever started it.
TEST_F(ImageListPagesTest, FailedPullDownBringsTheTopBarBackAndKeepsItsMark) {
    showCategory(30);
    list->refresh();
    failRequest(checkUrl("7"));
    advance(2.1);
    EXPECT_EQ(list->topNavigationVC()->view()->frame().y(), 0);
    EXPECT_TRUE(list->session()->isPullDownUpdate());
    // A later check of any origin that finds no change says so.
    list->session()->askForUpdate();
    reply(checkUrl("7"), R"({"date":"150"})");
    EXPECT_EQ(tip(), "暂无更新");
}

TEST_F(ImageListPagesTest, WhileStartingNoSpinnerAndNoMessage) {
    list->setAppBegining(true);  // the welcome cover still shows
    open(ListKind::Category, "7");
    // Stopped by hand, so that the check below can tell whether the reply to the update check
    // starts the spinner again.
    list->loadingActivityIndicatior()->stopAnimating();
    reply(checkUrl("7"), R"({"date":"150"})");
    EXPECT_FALSE(list->loadingActivityIndicatior()->isAnimating());
    failRequest(pageUrl("7", 1, "150"));
    EXPECT_FALSE(hudVisible());
    // The message is held back during the start, but the error panel is not.
    EXPECT_TRUE(errorPanelShows());
}

TEST_F(ImageListPagesTest, OneRequestOfTheListAtATime) {
    showCategory(30);
    list->refresh();
    // Taken after the first pull-down has sent its report, so that any report from the refused one
    // would show.
    const auto reports = pings().size();
    // A second pull-down and the load-more wait for the running check; the header stops at once.
    auto header = pullToRefreshView(*list->collectionView());
    // Puts the header into the state a real pull leaves it in, to see that a refused refresh
    // doesn't leave it spinning.
    header->setState(KWPullToRefreshView::StateLoading);
    list->refresh();
    EXPECT_EQ(header->state(), KWPullToRefreshView::StateStopped);
    list->showNextPageData();
    // One check came from opening the list and one from the first pull-down.
    EXPECT_EQ(countOf(checkUrl("7")), 2u);
    EXPECT_EQ(countOf(content("wallpapers.php?cate_id=7&p=2")), 0u);
    EXPECT_EQ(pings().size(), reports);
    reply(checkUrl("7"), R"({"date":"150"})");
    EXPECT_FALSE(hudVisible());  // nothing was cancelled into a failure

    // And a running further page keeps the pull-down away.
    list->showNextPageData();
    list->refresh();
    EXPECT_EQ(countOf(checkUrl("7")), 2u);
}

// A restart on another id must cancel the running page request without a failure message, enable
// the footer that request had disabled, and clear the banner and update time of the old content.
TEST_F(ImageListPagesTest, RestartDropsWhatTheOldContentStillAwaits) {
    showCategory(30);
    list->showNextPageData();
    // The request is remembered by its handle before the restart, so its state can be read
    // afterwards.
    const auto oldPage = transport->find(pageUrl("7", 2, "150")).value();
    open(ListKind::Category, "8", "other");
    EXPECT_NE(transport->state(oldPage), kit::ScriptedTransport::State::Pending);
    auto footer = infiniteScrollingView(*list->collectionView());
    EXPECT_TRUE(footer->enabled());
    EXPECT_FALSE(hudVisible());
    EXPECT_TRUE(banner().imageUrl.empty());
    EXPECT_TRUE(banner().id.empty());
    EXPECT_EQ(list->session()->updateTime(), "");
    EXPECT_TRUE(list->session()->isRequestRunning());
    EXPECT_TRUE(list->collectionView()->visibleCells().empty());  // the dropped sections left the grid

    // A first page parsed for "8" after the list moved on to "9" is kept for "8", never shown.
    list->session()->WallpaperModelUpdateWallpaperListComplete(kit::parseJson(categoryPage(5, "1")).value(),
                                                               "77");
    // The page was handed to the session while "8" was current, and the list moves on before it is
    // looked at. The result has to be tied to the list it was parsed for: the snapshot carries the
    // name "other" and its five pictures, while "9" stays empty.
    open(ListKind::Category, "9", "third");
    EXPECT_TRUE(list->session()->contents().isEmpty());
    EXPECT_TRUE(loadingShows());
    auto kept = stored("8");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kit::text(*kept, "listShowName"), "other");
    EXPECT_EQ(kit::text(*kept, "isEndPage"), "1");
    EXPECT_EQ(kit::get(kit::get(kit::get(*kept, "smallPicurlArray"), 0), "images").size(), 5u);
}

// A first page without "count" is treated as no result even though it holds three pictures.
// Nothing of it is kept: no snapshot is written, and the count lookup gives -100 rather than a
// number of pictures.
TEST_F(ImageListPagesTest, PageWithoutCountShowsTheNoResultPicture) {
    open(ListKind::Category, "7");
    reply(checkUrl("7"), R"({"date":"150"})");
    auto page = kit::parseJson(categoryPage(3)).value();
    page.erase("count");
    reply(pageUrl("7", 1, "150"), page.dump());
    EXPECT_TRUE(list->noSearchDateTip() && list->noSearchDateTip()->superview());
    EXPECT_TRUE(list->session()->contents().isEmpty());
    EXPECT_EQ(list->session()->pageIndex(), 1);
    EXPECT_FALSE(stored("7"));
    EXPECT_EQ(ImageListSession::getPicCountByCateID("7"), -100);
}

}  // namespace
}  // namespace talvex::test
