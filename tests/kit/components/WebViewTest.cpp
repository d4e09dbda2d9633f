/*
 * Runs page loads over a scripted transport, so each test chooses the answer to every request and
 * then checks the delegate's reports, the page text and what was sent. A load is started, drain()
 * lets pending work run, and respond() answers one request by its index and drains again. The
 * delegate decides on each address, redirects included, before a request for it goes out.
 * Transport and cookies are shared state, so the fixture sets them up before a test and resets
 * them afterwards.
 */
#include "kit/components/WebView.h"

#include "kit/base/Error.h"
#include "kit/base/Make.h"
#include "kit/components/WebViewDelegate.h"
#include "kit/net/CookieStore.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/testing/Environment.h"

#include <string>
#include <vector>

namespace kit {
namespace {

constexpr const char* kSignIn = "http://open.example/oauth2/authorize?client_id=1";
constexpr const char* kCallback = "http://site.example/";

// A sign-in page's delegate: it refuses the redirect to the callback address and records everything.
class RecordingDelegate : public WebViewDelegate {
  public:
    // Records the question before answering, so refused addresses appear in the events too.
    std::optional<bool> shouldStartLoadWithRequest(WebView&, const HttpRequest& request) override {
        events.push_back("should " + request.address());
        return !request.address().starts_with(kCallback);
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    // Reads the text inside the callback, which requires the page to be in place by the time the
    // finish is reported.
    void webViewDidFinishLoad(WebView& view) override { events.push_back("finish " + view.pageText()); }
    void didFailLoadWithError(WebView&, const Error& error) override {
        events.push_back("fail " + std::to_string(error.code));
    }

    std::vector<std::string> events;
};

class WebViewTest : public testing::Environment {
  protected:
    // The members are already built when this body runs, so the transport is in place before any
    // load. Cookies left by an earlier test would otherwise be sent with this one's requests.
    WebViewTest() {
        Transport::setShared(transport_);
        CookieStore::shared().removeAll();
        webView_->setDelegate(delegate_);
    }
    // Keeps later tests from reaching this fixture's transport or its cookies.
    ~WebViewTest() override {
        Transport::setShared(nullptr);
        CookieStore::shared().removeAll();
    }

    // The index counts requests from 0 in the order they were sent. Draining here means the
    // delegate has heard the outcome when this returns.
    void respond(std::size_t index, int status, HttpHeaders headers, std::string body) {
        transport_->respond(index, status, std::move(headers), std::move(body));
        drain();
    }

    std::shared_ptr<ScriptedTransport> transport_ = std::make_shared<ScriptedTransport>();
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WebView> webView_ = make<WebView>(Rect{0, 44, 320, 436});
};

TEST_F(WebViewTest, ARefusedRedirectStopsTheLoadWithFrameLoadInterrupted) {
    webView_->loadRequest(HttpRequest(kSignIn));
    drain();
    ASSERT_EQ(transport_->count(), 1u);
    respond(0, 302, {{"Location", std::string(kCallback) + "?code=abc"}},
            "<html><body>正在跳转...</body></html>");

    // The refused redirect is reported as a failure of the load that had already started, hence
    // "start" followed by "fail 102" with no finish.
    EXPECT_EQ(delegate_->events,
              (std::vector<std::string>{"should " + std::string(kSignIn), "start",
                                        "should http://site.example/?code=abc", "fail 102"}));
    // Still one request: the callback address was never contacted.
    EXPECT_EQ(transport_->count(), 1u);
    EXPECT_FALSE(webView_->isLoading());
    // The body that came with the 302 is not shown as a page.
    EXPECT_EQ(webView_->pageText(), "");
    // Gives a late report the chance to arrive; the four events must stay four.
    advance(1);
    EXPECT_EQ(delegate_->events.size(), 4u);
}

TEST_F(WebViewTest, AnAllowedRedirectIsFollowedWithTheSharedCookiesAndItsPageShown) {
    webView_->loadRequest(HttpRequest(kSignIn));
    drain();
    respond(0, 302, {{"Location", "/oauth2/login"}, {"Set-Cookie", "session=s1; Path=/"}}, "");
    ASSERT_EQ(transport_->count(), 2u);
    auto second = transport_->request(1);
    EXPECT_EQ(second.url, "http://open.example/oauth2/login");
    EXPECT_EQ(headerValue(second.headers, "Cookie"), "session=s1");
    EXPECT_TRUE(webView_->isLoading());

    respond(1, 200, {{"Content-Type", "text/html;charset=UTF-8"}},
            "<html><head><title>登录</title></head><body><h1>授权</h1><p>请登录&amp;授权</p></body></html>");
    // Two requests make one load: "start" appears once, and only the last page is reported as
    // finished.
    EXPECT_EQ(delegate_->events, (std::vector<std::string>{"should " + std::string(kSignIn), "start",
                                                           "should http://open.example/oauth2/login",
                                                           "finish 授权\n请登录&授权"}));
    // After a redirect the view reports the address it ended at, not the one it was asked for.
    EXPECT_EQ(webView_->request()->address(), "http://open.example/oauth2/login");
    EXPECT_FALSE(webView_->isLoading());
}

TEST_F(WebViewTest, ServerErrorPagesShowAndTransferFailuresReportTheirCode) {
    webView_->loadRequest(HttpRequest(kSignIn));
    drain();
    // A 400 is still a completed transfer with a page, so it ends in a finish and not in a
    // failure.
    respond(0, 400, {}, "<html><body><h1>授权失败</h1><p>error_code: 21322</p></body></html>");
    EXPECT_EQ(delegate_->events.back(), "finish 授权失败\nerror_code: 21322");

    webView_->reload();
    drain();
    ASSERT_EQ(transport_->count(), 2u);
    transport_->fail(1, Error{ErrorCode::kCannotConnectToHost, "refused"});
    drain();
    EXPECT_EQ(delegate_->events.back(), "fail " + std::to_string(ErrorCode::kCannotConnectToHost));
    // A failed transfer leaves the text of the page shown before it.
    EXPECT_EQ(webView_->pageText(), "授权失败\nerror_code: 21322");
}

TEST_F(WebViewTest, ARefusedLoadSendsNothingAndAReplacedLoadReportsNothing) {
    webView_->loadRequest(HttpRequest(std::string(kCallback) + "?code=x"));
    drain();
    EXPECT_EQ(transport_->count(), 0u);
    // A load refused at the outset never starts, so neither "start" nor a failure is reported,
    // unlike a refused redirect.
    EXPECT_EQ(delegate_->events, (std::vector<std::string>{"should http://site.example/?code=x"}));
    EXPECT_FALSE(webView_->isLoading());

    delegate_->events.clear();
    webView_->loadRequest(HttpRequest("http://open.example/first"));
    // Replaces the first load before anything is drained. Both requests reach the transport, but
    // the first is cancelled.
    webView_->loadRequest(HttpRequest("http://open.example/second"));
    drain();
    ASSERT_EQ(transport_->count(), 2u);
    EXPECT_EQ(transport_->state(0), ScriptedTransport::State::Cancelled);
    respond(1, 200, {}, "second");
    // The replaced load leaves only the question it asked. Its cancellation is not reported as a
    // failure, and the single "start" is followed by the second page.
    EXPECT_EQ(delegate_->events,
              (std::vector<std::string>{"should http://open.example/first",
                                        "should http://open.example/second", "start", "finish second"}));
}

TEST_F(WebViewTest, ALoadStartedFromTheFailureReportRuns) {
    // The sign-in page's refresh button loads the address again from inside its failure handling.
    struct Reloading : RecordingDelegate {
        void didFailLoadWithError(WebView& view, const Error& error) override {
            RecordingDelegate::didFailLoadWithError(view, error);
            // Only the refused redirect triggers the new load; any other failure would be recorded
            // and left alone.
            if (error.code == WebView::FrameLoadInterrupted)
                view.loadRequest(HttpRequest("http://open.example/again"));
        }
    };
    auto reloading = std::make_shared<Reloading>();
    webView_->setDelegate(reloading);
    webView_->loadRequest(HttpRequest(kSignIn));
    drain();
    respond(0, 302, {{"Location", kCallback}}, "");
    // The load begun inside the callback must outlive the clean-up of the failed one: its request
    // is sent and its page is shown.
    ASSERT_EQ(transport_->count(), 2u);
    respond(1, 200, {}, "again");
    EXPECT_EQ(reloading->events.back(), "finish again");
    EXPECT_EQ(webView_->pageText(), "again");
}

}  // namespace
}  // namespace kit
