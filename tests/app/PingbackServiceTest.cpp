/*
 * Checks the usage reports that the shared reporter sends as GET requests. An address is made of
 * the report's path and values, a tail that stays the same for the run, and the network state read
 * at the moment of sending. Tables of lambdas call the reporting methods, and the tests compare
 * the addresses that arrive at the scripted transport. A missing value suppresses the report, and
 * whatever the server replies is ignored.
 */
#include "HTTPService/PingbackService.h"
#include "ModelFixture.h"
#include "VELKAppDelegate.h"

#include "kit/runtime/Dispatch.h"
#include "kit/ui/Application.h"

#include <functional>

namespace talvex::test {
namespace {

class PingbackServiceTest : public ModelFixture {
  protected:
    // One test launches an application whose delegate supplies the network state. Without the
    // reset that delegate would stay in place and change the netstatus of later tests.
    ~PingbackServiceTest() override { kit::Application::reset(); }

    // The reporter is one object for the whole run, so it is not made afresh for each test.
    PingbackService& reporter() { return *PingbackService::sharedPingbackService(); }
    // The tail starts directly with "v=", so pathAndValues must end in "?" or "&". The network
    // state comes last and is empty unless a test gives one.
    std::string report(const std::string& pathAndValues, const std::string& netStatus = "") {
        return "http://ping.test/" + pathAndValues + reporter().getHRV() + "&netstatus=" + netStatus;
    }
};

TEST_F(PingbackServiceTest, EveryReportGoesToTheServersPath) {
    auto& p = reporter();
    const std::string id = "123";
    // Each entry pairs a call with the path and values it must produce. The search key is escaped
    // from its GBK bytes: 壁纸 becomes the four bytes B1 DA D6 BD, where UTF-8 would give six, and
    // plain letters and digits stay as they are. Parameter names, plantform included, are part of
    // the address and must match letter for letter.
    const std::pair<std::function<void()>, std::string> table[] = {
        {[&] { p.doPingback_firstLaunch(); }, "firstlaunch.gif?"},
        {[&] { p.doPingback_openFromNotification(); }, "notification.gif?"},
        {[&] { p.doPingback_slidetosearch(); }, "slidetosearch.gif?"},
        {[&] { p.doPingback_slidetolist(); }, "slidetolist.gif?"},
        {[&] { p.doPingback_tosearch(); }, "tosearch.gif?"},
        {[&] { p.doPingback_tolist(); }, "tolist.gif?"},
        {[&] { p.doPingback_cate("200"); }, "cate.gif?cate_id=200&"},
        {[&] { p.doPingback_setconfig(); }, "setconfig.gif?"},
        {[&] { p.doPingback_slideupdate("7"); }, "slideupdate.gif?cate_id=7&"},
        {[&] { p.doPingback_slideend("7"); }, "slideend.gif?cate_id=7&"},
        {[&] { p.doPingback_searchReturnNull("壁纸"); }, "search.gif?t=returnnull&key=%B1%DA%D6%BD&"},
        {[&] { p.doPingback_searchReturnNull("sky2"); }, "search.gif?t=returnnull&key=sky2&"},
        {[&] { p.doPingback_dailyqualityFirst(id); }, "dailyquality.gif?t=first&wp_id=123&"},
        {[&] { p.doPingback_catebanner(id); }, "catebanner.gif?wp_id=123&"},
        {[&] { p.doPingback_openpravikappstore(); }, "openpravikappstore.gif?"},
        {[&] { p.doPingback_petal(id, "open"); }, "petal.gif?wp_id=123&t=open&"},
        {[&] { p.doPingback_petal(id, "preview"); }, "petal.gif?wp_id=123&t=preview&"},
        {[&] { p.doPingback_petal_share(id); }, "share.gif?wp_id=123&"},
        {[&] { p.doPingback_petal_download(id); }, "dl.gif?wp_id=123&"},
        {[&] { p.doPingback_previewbuttonback(id); }, "previewbuttonback.gif?wp_id=123&"},
        {[&] { p.doPingback_previewdownslideback(id); }, "previewdownslideback.gif?wp_id=123&"},
        {[&] { p.doPingback_tomainpreview(id); }, "tomainscreen.gif?wp_id=123&"},
        {[&] { p.doPingback_tolockscreen(id); }, "tolockscreen.gif?wp_id=123&"},
        {[&] { p.doPingback_exitmainscreen(id); }, "exitmainscreen.gif?wp_id=123&"},
        {[&] { p.doPingback_exitlockscreen(id); }, "exitlockscreen.gif?wp_id=123&"},
        {[&] { p.doPingback_detailleft(id); }, "detailleft.gif?wp_id=123&"},
        {[&] { p.doPingback_detailright(id); }, "detailright.gif?wp_id=123&"},
        {[&] { p.doPingback_detailclickclose(id); }, "detailclickclose.gif?wp_id=123&"},
        {[&] { p.doPingback_detailslideclose(id); }, "detailslideclose.gif?wp_id=123&"},
        {[&] { p.doPingback_shareplantform("weixin1", id); },
         "shareplantform.gif?plantform=weixin1&wp_id=123&"},
        {[&] { p.doPingback_searchbox(); }, "searchbox.gif?"},
        {[&] { p.doPingback_searchBtnClick(); }, "search.gif?t=click&"},
        {[&] { p.doPingback_searchCancelbtn(); }, "search.gif?t=cancel&"},
        {[&] { p.doPingback_searchClickClearBtn(); }, "search.gif?t=clickclearrecord&"},
        {[&] { p.doPingback_editorrecommend("9"); }, "editorrecommend.gif?subject=9&"},
        {[&] { p.doPingback_configreturn(); }, "configreturn.gif?"},
        {[&] { p.doPingback_clearcache(); }, "clearcache.gif?"},
        {[&] { p.doPingback_configsina(); }, "configsina.gif?"},
        {[&] { p.doPingback_configscore(); }, "configscore.gif?"},
        {[&] { p.doPingback_configfeedback(); }, "configfeedback.gif?"},
        {[&] { p.doPingback_configabout(); }, "configabout.gif?"},
        {[&] { p.doPingback_feedbackreturn(); }, "feedbackreturn.gif?"},
        {[&] { p.doPingback_aboutreturn(); }, "aboutreturn.gif?"},
        {[&] { p.doPingback_aboutclick(); }, "aboutclick.gif?"},
        {[&] { p.doPingback_shareclose(id); }, "shareclose.gif?wp_id=123&"},
        {[&] { p.doPingback_sharepublish(id); }, "sharepublish.gif?wp_id=123&"},
        {[&] { p.doPingback_shareattentioncancel(id); }, "shareattentioncancel.gif?wp_id=123&"},
    };
    for (const auto& [send, path] : table) {
        SCOPED_TRACE(path);
        // The count has to grow by exactly one before the latest request is looked at; otherwise
        // lastAddress could still show the previous entry's report. There is no drain in between,
        // so the request must be on the transport when the call returns.
        auto before = requestCount();
        send();
        ASSERT_EQ(requestCount(), before + 1);
        EXPECT_EQ(lastAddress(), report(path));
        EXPECT_EQ(lastRequest().method, "GET");
        EXPECT_EQ(lastRequest().timeout, 8);
        // A report carries everything in its address, so the body stays empty.
        EXPECT_EQ(lastRequest().body, "");
    }
}

TEST_F(PingbackServiceTest, MissingIdSendsNothing) {
    auto& p = reporter();
    const std::optional<std::string> none;
    // One missing value is enough to drop a report, even when the other is present, as with the
    // petal and shareplantform calls. A search key that has no GBK form is treated like a missing
    // one.
    const std::function<void()> table[] = {
        [&] { p.doPingback_cate(none); },
        [&] { p.doPingback_slideupdate(none); },
        [&] { p.doPingback_slideend(none); },
        [&] { p.doPingback_searchReturnNull(none); },
        [&] { p.doPingback_searchReturnNull("\xF0\x9F\x98\x80"); },  // cannot be escaped
        [&] { p.doPingback_dailyqualityFirst(none); },
        [&] { p.doPingback_catebanner(none); },
        [&] { p.doPingback_petal(none, "open"); },
        [&] { p.doPingback_shareplantform("sina", none); },
        [&] { p.doPingback_petal_download(none); },
        [&] { p.doPingback_editorrecommend(none); },
        [&] { p.doPingback_shareattentioncancel(none); },
    };
    for (const auto& send : table) send();
    // Draining before the count also catches a report that was queued and not sent at once.
    drain();
    EXPECT_EQ(requestCount(), 0u);
}

TEST_F(PingbackServiceTest, ValuesCannotAddOrCutParameters) {
    // "&" becomes %26 and "=" becomes %3D, so the whole text stays the value of cate_id and cannot
    // pass for the netstatus at the end.
    reporter().doPingback_cate("5&netstatus=x");
    EXPECT_EQ(lastAddress(), report("cate.gif?cate_id=5%26netstatus%3Dx&"));
    // Both values are escaped, and a space becomes %20, not "+".
    reporter().doPingback_shareplantform("a&b", "1 2");
    EXPECT_EQ(lastAddress(), report("shareplantform.gif?plantform=a%26b&wp_id=1%202&"));
}

TEST_F(PingbackServiceTest, NetworkStateIsReadAtEveryReport) {
    // No application delegate is set yet, so there is no state to read and netstatus is empty; the
    // report is sent all the same.
    reporter().doPingback_tolist();
    EXPECT_EQ(lastAddress(), report("tolist.gif?"));

    auto appDelegate = std::make_shared<VELKAppDelegate>();
    kit::Application::shared().launch(appDelegate);
    drain();  // the launch's own requests start, so that the fixture can end them
    // Launching alone changes nothing: the value stays empty until the delegate is given a state.
    reporter().doPingback_tolist();
    EXPECT_EQ(lastAddress(), report("tolist.gif?"));
    appDelegate->setNetStatusNow("ReachableViaWiFi");
    reporter().doPingback_tolist();
    EXPECT_EQ(lastAddress(), report("tolist.gif?", "ReachableViaWiFi"));
    // A second change shows that the state is not remembered from the report before, while the
    // rest of the address stays the same.
    appDelegate->setNetStatusNow("NotReachable");
    reporter().doPingback_tolist();
    EXPECT_EQ(lastAddress(), report("tolist.gif?", "NotReachable"));
}

TEST_F(PingbackServiceTest, OneReporterWithOneTailForTheRun) {
    auto tail = reporter().getHRV();
    // The version 2.3.0 comes from the bundle resources that the fixture sets up.
    EXPECT_TRUE(tail.starts_with("v=2.3.0&dv=7.0&dn="));
    EXPECT_EQ(reporter().hrv(), tail);
    std::shared_ptr<PingbackService> fromBackground;
    // The lambda writes to a local variable by reference, so the drain has to come before the
    // variable is read and before the test ends.
    kit::Dispatch::global().async([&] { fromBackground = PingbackService::sharedPingbackService(); });
    drain();
    // Compares addresses, so an equal but separate reporter made on the background queue would
    // fail.
    EXPECT_EQ(fromBackground.get(), &reporter());
    EXPECT_EQ(fromBackground->getHRV(), tail);
}

TEST_F(PingbackServiceTest, AnswersAndFailuresAreIgnored) {
    reporter().doPingback_firstLaunch();
    // Two identical reports in a row are both sent; the reporter does not merge them.
    reporter().doPingback_firstLaunch();
    EXPECT_EQ(requestCount(), 2u);
    // The first report gets a server error and the second, through failLast, a connection failure.
    transport->respond(0, 500, {}, "error");
    failLast();
    drain();
    // With both exchanges ended and nothing pending, neither outcome has led to another attempt
    // that is still waiting.
    EXPECT_EQ(transport->pendingCount(), 0u);
    EXPECT_EQ(PingbackService::serviceHttpTag(), "http://ping.test/");
}

}  // namespace
}  // namespace talvex::test
