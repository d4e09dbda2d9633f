/*
 * Drives a SinaWeibo client through sign-in and API requests without a network or a web view.
 * ScriptedTransport records what is sent and answers when told to, FakePage takes the place of the
 * sign-in page, and Recorder turns callbacks into lines that are compared whole. A sign-in goes
 * from logIn() to page->load() with the redirect address, then to a token request that answer()
 * completes. Transport answers arrive through the loop, so drain() comes before their lines are
 * read. Settings, transport, cookies and page factory are process-wide, and the fixture sets them
 * up and takes them back.
 */
#include "kit/sdk/SinaWeibo.h"

#include "kit/base/Date.h"
#include "kit/base/Error.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/net/CookieStore.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/sdk/SinaWeiboDelegate.h"
#include "kit/sdk/SinaWeiboRequestDelegate.h"
#include "kit/testing/Environment.h"

#include <string>
#include <vector>

namespace kit {
namespace {

// Request paths such as users/show.json are appended directly, so the closing slash matters. The
// host and the /2/ path also mark how far redirects are followed.
constexpr const char* kApi = "http://api.example/2/";
constexpr const char* kRedirect = "http://site.example/weibo/callback";

// Callbacks of the client and its requests as readable lines.
class Recorder : public SinaWeiboDelegate, public SinaWeiboRequestDelegate {
  public:
    void sinaweiboDidLogIn(SinaWeibo& weibo) override {
        // Reads the credentials from the client during the callback, so the line also proves that
        // they were stored before the login was reported.
        lines.push_back("login " + weibo.userID() + " " + weibo.accessToken());
    }
    void sinaweiboLogInDidCancel(SinaWeibo&) override { lines.push_back("cancel"); }
    void logInDidFailWithError(SinaWeibo&, const Error& error) override {
        lines.push_back("fail " + std::to_string(error.code));
    }
    void accessTokenInvalidOrExpired(SinaWeibo&, const Error& error) override {
        lines.push_back("token " + std::to_string(error.code));
    }
    void didFinishLoadingWithResult(SinaWeiboRequest* request, const Value& result) override {
        lines.push_back("result " + request->url() + " " + result.dump());
    }
    void didFailWithError(SinaWeiboRequest* request, const Error& error) override {
        // request is null when the client refused to make one, as it does without valid
        // credentials; the line then says "none".
        lines.push_back(std::string("error ") + (request ? request->url() : "none") + " " +
                        std::to_string(error.code));
    }

    std::vector<std::string> lines;
};

// The program's page, reduced to what the client sees of it.
class FakePage : public SinaWeiboAuthorizePage {
  public:
    explicit FakePage(std::weak_ptr<SinaWeiboAuthorizePageDelegate> delegate)
        : delegate(std::move(delegate)) {}
    // Keeps the request instead of loading it, so that a test can read the address, the state and
    // the timeout from it.
    void show(HttpRequest request) override { shown = std::move(request); }
    void hide() override { hidden = true; }

    // The page's web view about to load address.
    bool load(const std::string& address) {
        // Returns the client's verdict, where false means that the page must not load the address.
        // The result of lock() is used unchecked, so the delegate has to be alive.
        return delegate.lock()->authorizePageShouldLoad(HttpRequest(address));
    }

    std::weak_ptr<SinaWeiboAuthorizePageDelegate> delegate;
    // Empty until show() is called, which is how tests tell a page that was only made from one
    // that was opened.
    std::optional<HttpRequest> shown;
    bool hidden = false;
};

// Returns the value of the first "name=" in the address, still percent-encoded, or an empty string
// if there is none. This is a plain text search, so name must not also end an earlier parameter's
// name.
std::string queryOf(const std::string& address, const std::string& name) {
    auto at = address.find(name + "=");
    if (at == std::string::npos) return "";
    auto end = address.find('&', at);
    // Without a later "&", end is npos, which substr takes as the rest of the text. Otherwise the
    // length leaves out the name and its "=": in "?state=ab&x=1" at is 1 and end is 9, so 9 - 1 -
    // 5 - 1 = 2 characters from position 7 give "ab".
    return address.substr(at + name.size() + 1, end == std::string::npos ? end : end - at - name.size() - 1);
}

class SinaWeiboTest : public testing::Environment {
  protected:
    SinaWeiboTest() {
        Settings settings;
        settings.setWeiboApi(kApi);
        Settings::setCurrent(settings);
        Transport::setShared(transport);
        CookieStore::shared().removeAll();
        // The fixture keeps the page too, so that tests can act as its web view. The function
        // captures this, so it must be taken back before the fixture is gone.
        SinaWeibo::setAuthorizePageFactory([this](std::weak_ptr<SinaWeiboAuthorizePageDelegate> delegate) {
            page = std::make_shared<FakePage>(std::move(delegate));
            return page;
        });
        weibo = make<SinaWeibo>("3000000001", "secret", kRedirect, recorder);
    }
    ~SinaWeiboTest() override {
        // Requests left pending would keep themselves alive.
        for (std::size_t i = 0; i < transport->count(); ++i) transport->fail(i, {ErrorCode::kCancelled, ""});
        // Delivers the failures while the recorder, the client and the process-wide settings are
        // still in place.
        drain();
        SinaWeibo::setAuthorizePageFactory(nullptr);
        Transport::setShared(nullptr);
        Settings::setCurrent(Settings());
        CookieStore::shared().removeAll();
    }

    // Sets the fields directly, with an expiry 100 seconds ahead, so that a test can start signed
    // in with no page opened and no request sent.
    void signInWithValidCredentials() {
        weibo->setUserID("42");
        weibo->setAccessToken("tok");
        weibo->setExpirationDate(Date::now() + 100);
    }

    // Opens the page and brings back the code with the right state; the exchange is then pending.
    void bringBackCode() {
        weibo->logIn();
        // In a helper a failed ASSERT returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(page && page->shown);
        std::string state = queryOf(page->shown->address(), "state");
        // The redirect address is not loaded: the client takes the code from the address itself.
        EXPECT_FALSE(page->load(std::string(kRedirect) + "?code=c0de&state=" + state));
        drain();
        // Counts all requests of the current transport, so callers need one that has sent nothing
        // yet. The exchange is then request 0.
        ASSERT_EQ(transport->count(), 1u);
    }

    // index counts requests from 0 in the order they were sent. Draining here means that the
    // callbacks are already recorded when this returns.
    void answer(std::size_t index, int status, const std::string& body) {
        transport->respond(index, status, {{"Content-Type", "application/json;charset=UTF-8"}}, body);
        drain();
    }

    // Member initializers run before the constructor's body, so the transport and the recorder
    // exist when the body installs them.
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<SinaWeibo> weibo;
    std::shared_ptr<FakePage> page;
};

TEST_F(SinaWeiboTest, LoggedInNeedsAllThreeCredentialsButNotAFutureExpiry) {
    EXPECT_FALSE(weibo->isLoggedIn());
    weibo->setUserID("42");
    weibo->setAccessToken("tok");
    EXPECT_FALSE(weibo->isLoggedIn());
    // A date in the past still counts as logged in. Whether the credentials are still valid is a
    // separate question, asked by logIn() and requestWithURL().
    weibo->setExpirationDate(Date::now() - 10);
    EXPECT_TRUE(weibo->isLoggedIn());
    // An empty string counts as a missing credential, just like one that was not set.
    weibo->setUserID("");
    EXPECT_FALSE(weibo->isLoggedIn());
}

TEST_F(SinaWeiboTest, LogInWithValidCredentialsAnswersAtOnceWithoutAPage) {
    signInWithValidCredentials();
    // The credentials are still valid, so the answer comes inside this call and no drain() is
    // needed.
    weibo->logIn();
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"login 42 tok"}));
    EXPECT_FALSE(page);
    EXPECT_EQ(transport->count(), 0u);
}

TEST_F(SinaWeiboTest, LogInWithExpiredCredentialsClearsThemAndTheApiCookiesAndOpensThePage) {
    signInWithValidCredentials();
    weibo->setExpirationDate(Date::now() - 1);
    weibo->setRefreshToken("refresh");
    // Cookies for two hosts show that the clean-up is limited to the API's host: SUB goes and keep
    // stays.
    CookieStore::shared().setCookies(*Url::parse("http://api.example/"), {{"Set-Cookie", "SUB=1; Path=/"}});
    CookieStore::shared().setCookies(*Url::parse("http://other.example/"),
                                     {{"Set-Cookie", "keep=1; Path=/"}});

    weibo->logIn();
    EXPECT_EQ(weibo->userID(), "");
    EXPECT_EQ(weibo->accessToken(), "");
    EXPECT_FALSE(weibo->expirationDate());
    ASSERT_EQ(CookieStore::shared().cookies().size(), 1u);
    EXPECT_EQ(CookieStore::shared().cookies()[0].name, "keep");
    ASSERT_TRUE(page && page->shown);
    // Refers into the page's current request, which the second logIn() replaces. The new state is
    // therefore read afresh, and the first one is kept as a copy.
    const std::string& address = page->shown->address();
    EXPECT_TRUE(address.starts_with("http://api.example/2/oauth2/authorize?client_id=3000000001&"));
    EXPECT_EQ(queryOf(address, "redirect_uri"), "http%3A%2F%2Fsite.example%2Fweibo%2Fcallback");
    EXPECT_EQ(queryOf(address, "response_type"), "code");
    EXPECT_EQ(queryOf(address, "state").size(), 32u);
    EXPECT_EQ(page->shown->timeoutInterval(), SinaWeibo::kRequestTimeout);
    EXPECT_TRUE(recorder->lines.empty());

    // Each sign-in draws a new state; an answer that comes after the sign-in ended is neither loaded
    // nor taken.
    std::string first = queryOf(address, "state");
    page->delegate.lock()->authorizePageDidCancel();
    EXPECT_TRUE(page->hidden);
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(page->load(std::string(kRedirect) + "?code=late&state=" + first));
    drain();
    EXPECT_EQ(transport->count(), 0u);
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"cancel"}));
    weibo->logIn();
    EXPECT_NE(queryOf(page->shown->address(), "state"), first);
}

TEST_F(SinaWeiboTest, TheCodeIsExchangedForCredentials) {
    bringBackCode();
    // The page closes as soon as the code is taken, before the exchange is answered.
    EXPECT_TRUE(page->hidden);
    auto sent = transport->request(0);
    EXPECT_EQ(sent.url, "http://api.example/2/oauth2/access_token");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.timeout, SinaWeibo::kRequestTimeout);
    EXPECT_EQ(sent.body,
              "client_id=3000000001&client_secret=secret&grant_type=authorization_code&code=c0de&"
              "redirect_uri=http%3A%2F%2Fsite.example%2Fweibo%2Fcallback");
    // A code alone is not a sign-in: nothing is reported until the token answer arrives.
    EXPECT_TRUE(recorder->lines.empty());

    answer(0, 200, R"({"access_token":"2.00abc","uid":"2873619405","expires_in":3600,"refresh_token":"r1"})");
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"login 2873619405 2.00abc"}));
    // The lifetime counts from now: an expires_in of 3600 gives a date 3600 seconds ahead.
    EXPECT_EQ(weibo->expirationDate(), Date::now() + 3600);
    EXPECT_EQ(weibo->refreshToken(), "r1");
}

TEST_F(SinaWeiboTest, ARefreshTokenThatCannotBeOneIsLeftOut) {
    // Too long, with a space inside, and empty. Each one is left out while the sign-in still
    // succeeds, unlike a bad access token, which makes it fail.
    for (const std::string& refresh : {std::string(1025, 'r'), std::string("r 1"), std::string()}) {
        SCOPED_TRACE(refresh.size());
        // A new transport starts counting at 0 again, as bringBackCode() needs: it expects exactly
        // one request.
        transport = std::make_shared<ScriptedTransport>();
        Transport::setShared(transport);
        bringBackCode();
        answer(0, 200, R"({"access_token":"t","uid":"1","refresh_token":")" + refresh + R"("})");
        EXPECT_TRUE(weibo->isLoggedIn());
        EXPECT_EQ(weibo->refreshToken(), std::nullopt);
        weibo->setAccessToken("");  // signed out, so the next sign-in opens the page again
    }
}

TEST_F(SinaWeiboTest, ALifetimeOfZeroOrNoneMeansAFarFutureExpiry) {
    // The lifetime is zero, absent, or too large for a date. The second body also gives uid as a
    // number, which is accepted and read as the text "1".
    for (const char* body :
         {R"({"access_token":"t","uid":"1","expires_in":0})", R"({"access_token":"t","uid":1})",
          R"({"access_token":"t","uid":"1","expires_in":1e300})"}) {
        SCOPED_TRACE(body);
        recorder->lines.clear();
        transport = std::make_shared<ScriptedTransport>();
        Transport::setShared(transport);
        bringBackCode();
        answer(0, 200, body);
        EXPECT_EQ(recorder->lines, (std::vector<std::string>{"login 1 t"}));
        EXPECT_EQ(weibo->expirationDate(), SinaWeibo::kDistantFuture);
        EXPECT_TRUE(weibo->isLoggedIn());
        // The far-future date must survive being written as text and read back, so it has to fit
        // the date-time format.
        EXPECT_EQ(Date::parseDateTime(Date::formatDateTime(SinaWeibo::kDistantFuture)),
                  SinaWeibo::kDistantFuture);
        // Without a date the client no longer counts as logged in, so the next pass opens the page
        // again.
        weibo->setExpirationDate(std::nullopt);
    }
}

TEST_F(SinaWeiboTest, MalformedTokenAnswersNeverSignIn) {
    struct Case {
        int status;
        std::string body;
        const char* outcome;
    };
    // A missing, empty or wrongly typed field gives -1011, and so do an empty body and the HTML
    // page with status 500. Broken JSON with status 200 gives 3840. The service's own error codes
    // are passed on, except 21330, which is reported as a cancel. An error wins over a token
    // beside it even with status 200, and its code may be a string: "21324" gives "fail 21324".
    const Case cases[] = {
        {200, R"({"access_token":")" + std::string(1025, 't') + R"(","uid":"1"})", "fail -1011"},
        {200, R"({"access_token":"t","uid":")" + std::string(65, '1') + R"("})", "fail -1011"},
        {200, R"({"uid":"1","expires_in":10})", "fail -1011"},
        {200, R"({"access_token":"","uid":"1"})", "fail -1011"},
        {200, R"({"access_token":42,"uid":"1"})", "fail -1011"},
        {200, R"({"access_token":"a\r\nX-Evil: 1","uid":"1"})", "fail -1011"},
        {200, R"({"access_token":"t"})", "fail -1011"},
        {200, R"({"access_token":"t","uid":""})", "fail -1011"},
        {200, R"({"access_token":"t","uid":{}})", "fail -1011"},
        {200, R"({"access_token":"t","uid":"1","expires_in":-5})", "fail -1011"},
        {200, R"({"access_token":"t","uid":"1","expires_in":"abc"})", "fail -1011"},
        {200, R"({"access_token":"t","uid":"1","expires_in":"-5"})", "fail -1011"},
        {200, R"({"access_token":"t","uid":"1","expires_in":true})", "fail -1011"},
        {200, R"({"access_token":"t","uid":"1","expires_in":[1]})", "fail -1011"},
        {200, R"(["access_token"])", "fail -1011"},
        {200, "", "fail -1011"},
        {200, "{\"access_token\":", "fail 3840"},
        {400, R"({"error":"invalid_grant","error_code":21325})", "fail 21325"},
        {400, R"({"error":"access_denied","error_code":21330})", "cancel"},
        {200, R"({"error":"x","error_code":"21324","access_token":"t","uid":"1"})", "fail 21324"},
        {500, "<html>oops</html>", "fail -1011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        recorder->lines.clear();
        transport = std::make_shared<ScriptedTransport>();
        Transport::setShared(transport);
        bringBackCode();
        answer(0, c.status, c.body);
        EXPECT_EQ(recorder->lines, (std::vector<std::string>{c.outcome}));
        // Also needed by the loop: a client left with valid credentials would answer the next
        // logIn() without opening a page.
        EXPECT_FALSE(weibo->isLoggedIn());
    }

    recorder->lines.clear();
    transport = std::make_shared<ScriptedTransport>();
    Transport::setShared(transport);
    bringBackCode();
    // A failure of the transport keeps its own code: kTimedOut arrives as -1001.
    transport->fail(0, {ErrorCode::kTimedOut, "timed out"});
    drain();
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"fail -1001"}));
}

TEST_F(SinaWeiboTest, OnlyTheRegisteredAddressWithTheRightStateEndsTheSignIn) {
    struct Case {
        std::string address;  // "STATE" stands for the sign-in's state
        bool loads;
        const char* outcome;  // empty: the sign-in goes on
    };
    // The address and the state are judged before the code: a code without a state gives 21322,
    // the right state without a code gives -1011. Of two states the first counts, so wrong
    // followed by right fails. Another host, path, scheme or port ends the sign-in if the query
    // has a parameter named code once unescaped, as c%6Fde is. The names "co de", "c+ode" and
    // "codex" are not code, so that address simply loads.
    const Case cases[] = {
        {"http://api.example/2/oauth2/login?display=mobile", true, ""},
        {std::string(kRedirect) + "?code=c&state=wrong", false, "fail 21322"},
        {std::string(kRedirect) + "?code=c", false, "fail 21322"},
        {std::string(kRedirect) + "?state=STATE", false, "fail -1011"},
        {std::string(kRedirect) + "?code=&state=STATE", false, "fail -1011"},
        {std::string(kRedirect) + "?code=c&state=wrong&state=STATE", false, "fail 21322"},
        {"http://evil.example/weibo/callback?code=c&state=STATE", false, "fail 21322"},
        {"http://site.example/weibo/callback.evil/?code=c&state=STATE", false, "fail 21322"},
        {"http://site.example:8080/weibo/callback?code=c&state=STATE", false, "fail 21322"},
        {"https://site.example/weibo/callback?code=c&state=STATE", false, "fail 21322"},
        // A server reads escaped names as plain ones, and any value of a code as one.
        {"http://evil.example/?c%6Fde=c", false, "fail 21322"},
        {"http://evil.example/?%63%6f%64%65=c&state=STATE", false, "fail 21322"},
        {"http://evil.example/?code", false, "fail 21322"},
        {"http://evil.example/?co+de=c&c%2Bode=c&codex=c", true, ""},
        {std::string(kRedirect) + "?error=access_denied&error_code=21330&state=STATE", false, "cancel"},
        {std::string(kRedirect) + "?error=invalid_request&error_code=21323&state=STATE", false, "fail 21323"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        recorder->lines.clear();
        weibo->logIn();
        ASSERT_TRUE(page && page->shown);
        std::string address = c.address;
        // The state is new for each sign-in, so the placeholder can be filled in only after
        // logIn(). 5 is the length of "STATE".
        if (auto at = address.find("STATE"); at != std::string::npos)
            address.replace(at, 5, queryOf(page->shown->address(), "state"));
        EXPECT_EQ(page->load(address), c.loads);
        drain();
        // None of these addresses starts an exchange, which is why one transport can serve all the
        // cases.
        EXPECT_EQ(transport->count(), 0u);
        EXPECT_FALSE(weibo->isLoggedIn());
        if (*c.outcome) {
            EXPECT_EQ(recorder->lines, (std::vector<std::string>{c.outcome}));
            EXPECT_TRUE(page->hidden);
        } else {
            EXPECT_TRUE(recorder->lines.empty());
            EXPECT_FALSE(page->hidden);
            // The sign-in is still open here and has to end before the next pass begins another.
            // The "cancel" line this adds is cleared at the top of the loop.
            page->delegate.lock()->authorizePageDidCancel();
        }
        // Dropped so that the next pass's ASSERT can be met only by a page that its own logIn()
        // opened.
        page.reset();
    }
}

TEST_F(SinaWeiboTest, WithoutAPageTheSignInFails) {
    // With no factory there is no page to show, so logIn() reports the failure before it returns.
    SinaWeibo::setAuthorizePageFactory(nullptr);
    weibo->logIn();
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"fail -1"}));
}

TEST_F(SinaWeiboTest, EncodedPicturesAreUploadedAsTheyAre) {
    signInWithValidCredentials();
    // The file name and content type follow from the bytes, as the caller names no format. The
    // lengths are passed explicitly: four bytes and "jpeg" make 8, the eight-byte PNG signature
    // and "png" make 11.
    const struct {
        std::string bytes, part;
    } cases[] = {
        {std::string("\xff\xd8\xff\xe0jpeg", 8), "filename=\"file.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"},
        {std::string("\x89PNG\r\n\x1a\npng", 11), "filename=\"file.png\"\r\nContent-Type: image/png\r\n\r\n"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(weibo->requestWithURL("statuses/upload.json", {{"pic", EncodedPicture{cases[i].bytes}}},
                                          "POST", recorder));
        const auto body = transport->request(i).body;
        // Looks for the bytes directly between the part's header and the closing line break, so a
        // picture that was encoded again or had a byte added would not match.
        EXPECT_NE(body.find("name=\"pic\"; " + cases[i].part + cases[i].bytes + "\r\n"), std::string::npos);
    }
}

TEST_F(SinaWeiboTest, RequestsCarryTheTokenInTheHeaderAndTheirUrlHasNoQuery) {
    signInWithValidCredentials();
    // The three requests cover the three ways to send parameters: GET puts them in the query, POST
    // with text alone sends a form, and POST with a picture sends multipart data.
    auto show = weibo->requestWithURL("users/show.json", {{"uid", std::string("42")}}, "GET", recorder);
    auto follow = weibo->requestWithURL("friendships/create.json",
                                        {{"screen_name", std::string("Talvex壁纸")}}, "POST", recorder);
    // Four pixels fill the 2 by 2 image. It is an Image and not an EncodedPicture, so the client
    // has to encode it, and the upload below carries it as JPEG.
    auto picture = Image::fromPixels(2, 2, Pixels(4, 0xff336699u));
    auto upload = weibo->requestWithURL(
        "statuses/upload.json", {{"status", std::string("hello & bye")}, {"pic", picture}}, "POST", recorder);
    ASSERT_TRUE(show && follow && upload);
    EXPECT_EQ(show->url(), "http://api.example/2/users/show.json");
    EXPECT_EQ(upload->url(), "http://api.example/2/statuses/upload.json");
    ASSERT_EQ(transport->count(), 3u);

    auto get = transport->request(0);
    EXPECT_EQ(get.url, "http://api.example/2/users/show.json?uid=42");
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(headerValue(get.headers, "Authorization"), "OAuth2 tok");
    EXPECT_EQ(get.timeout, SinaWeibo::kRequestTimeout);
    // The token belongs in the Authorization header alone, because addresses are easily logged or
    // shown.
    EXPECT_EQ(get.url.find("tok"), std::string::npos);

    auto form = transport->request(1);
    EXPECT_EQ(form.url, "http://api.example/2/friendships/create.json");
    // Each of the two Chinese characters is three bytes in UTF-8, and each byte is escaped on its
    // own.
    EXPECT_EQ(form.body, "screen_name=Talvex%E5%A3%81%E7%BA%B8");
    EXPECT_EQ(headerValue(form.headers, "Authorization"), "OAuth2 tok");

    auto multipart = transport->request(2);
    EXPECT_EQ(multipart.url, "http://api.example/2/statuses/upload.json");
    auto type = headerValue(multipart.headers, "Content-Type").value_or("");
    ASSERT_TRUE(type.starts_with("multipart/form-data; boundary="));
    // Multipart text is sent as it is, so the spaces and the "&" are not escaped as they would be
    // in a form.
    EXPECT_NE(multipart.body.find("name=\"status\"\r\n\r\nhello & bye\r\n"), std::string::npos);
    auto pic = multipart.body.find("name=\"pic\"; filename=\"file.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n");
    ASSERT_NE(pic, std::string::npos);
    // The picture starts after the blank line that ends its part's header, 4 bytes past where that
    // is found; ff d8 is how a JPEG begins.
    EXPECT_EQ(multipart.body.substr(multipart.body.find("\r\n\r\n", pic) + 4, 2), "\xff\xd8");
    EXPECT_EQ(multipart.body.find("tok"), std::string::npos);
}

TEST_F(SinaWeiboTest, AnswersReachTheRightDelegate) {
    struct Case {
        int status;
        const char* body;
        const char* outcome;
    };
    // The error code picks the delegate, not the status: 21314 to 21317, 21327 and 21332 go to the
    // client's token callback, while 21301, also with status 401, goes to the request's delegate.
    // An error_code in an answer with status 200 is still a failure.
    const Case cases[] = {
        {200, R"({"screen_name":"n"})", R"(result http://api.example/2/users/show.json {"screen_name":"n"})"},
        {400, R"({"error":"Repeat content!","error_code":20019})",
         "error http://api.example/2/users/show.json 20019"},
        {200, R"({"error":"x","error_code":20003})", "error http://api.example/2/users/show.json 20003"},
        {401, R"({"error":"expired_token","error_code":21327})", "token 21327"},
        {401, R"({"error":"invalid_access_token","error_code":21332})", "token 21332"},
        {401, R"({"error":"x","error_code":21314})", "token 21314"},
        {401, R"({"error":"x","error_code":21315})", "token 21315"},
        {401, R"({"error":"x","error_code":21316})", "token 21316"},
        {401, R"({"error":"x","error_code":21317})", "token 21317"},
        {401, R"({"error":"auth faild!","error_code":21301})",
         "error http://api.example/2/users/show.json 21301"},
        {502, "", "error http://api.example/2/users/show.json -1011"},
        {200, "", "error http://api.example/2/users/show.json -1011"},
        {200, "not json", "error http://api.example/2/users/show.json 3840"},
    };
    // One sign-in serves all cases. A token error must leave the credentials in place, or the
    // cases after it would be refused without being sent.
    signInWithValidCredentials();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        recorder->lines.clear();
        weibo->requestWithURL("users/show.json", {}, "GET", recorder);
        // The transport is shared by all cases, so the request just made is the last one, at
        // count() - 1.
        answer(transport->count() - 1, c.status, c.body);
        EXPECT_EQ(recorder->lines, (std::vector<std::string>{c.outcome}));
    }
    recorder->lines.clear();
    weibo->requestWithURL("users/show.json", {}, "GET", recorder);
    transport->fail(transport->count() - 1, {ErrorCode::kCannotConnectToHost, "refused"});
    drain();
    EXPECT_EQ(recorder->lines,
              (std::vector<std::string>{"error http://api.example/2/users/show.json -1004"}));
}

// Neither the token nor a form leaves the API: a redirect outside it is the (failed) answer.
TEST_F(SinaWeiboTest, RedirectsAreFollowedOnlyWithinTheApi) {
    struct Case {
        const char* location;
        bool followed;
    };
    // A redirect stays within the API only if scheme, host and port match and the path is under
    // /2/. A relative address is resolved first, so "/2/users/show2.json" is followed and "/login"
    // is not.
    const Case cases[] = {
        {"/2/users/show2.json", true},
        {"http://api.example/2/x.json", true},
        {"http://api.example/3/x.json", false},
        {"/login", false},
        {"http://evil.example/2/users/show.json", false},
        {"https://api.example/2/users/show.json", false},
        {"http://api.example:81/2/users/show.json", false},
    };
    signInWithValidCredentials();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        for (const char* method : {"GET", "POST"}) {
            recorder->lines.clear();
            // The count before sending is the index of this request; the requests of earlier
            // passes are still in the transport.
            std::size_t first = transport->count();
            weibo->requestWithURL("users/show.json", {{"uid", std::string("42")}}, method, recorder);
            transport->respond(first, 302, {{"Location", c.location}}, "");
            drain();
            // A followed redirect sends a second request, so the count grows by 2; a refused one
            // leaves it at 1 more than before.
            ASSERT_EQ(transport->count(), first + (c.followed ? 2 : 1));
            if (c.followed) {
                EXPECT_EQ(headerValue(transport->request(first + 1).headers, "Authorization"), "OAuth2 tok");
                answer(first + 1, 200, R"({"ok":1})");
                ASSERT_EQ(recorder->lines.size(), 1u);
                EXPECT_TRUE(recorder->lines[0].starts_with("result ")) << recorder->lines[0];
            } else {
                // When the redirect is refused, the 302 itself is taken as the answer, and the
                // request's delegate gets it as an error.
                EXPECT_EQ(recorder->lines,
                          (std::vector<std::string>{"error http://api.example/2/users/show.json -1011"}));
            }
        }
    }
}

TEST_F(SinaWeiboTest, TheCodeExchangeFollowsNoRedirectOutOfTheApi) {
    bringBackCode();
    // A 307 asks for the same method and body again, so following it would hand the client secret
    // and the code to another host. That host begins with the API's name, so comparing the start
    // of the text would not be enough.
    transport->respond(0, 307, {{"Location", "http://api.example.evil/2/oauth2/access_token"}}, "");
    drain();
    EXPECT_EQ(transport->count(), 1u);
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"fail -1011"}));
}

TEST_F(SinaWeiboTest, ARequestWithoutValidCredentialsSendsNothingAndReportsLater) {
    for (bool expired : {false, true}) {
        SCOPED_TRACE(expired);
        recorder->lines.clear();
        weibo->setUserID("42");
        weibo->setAccessToken("tok");
        // Covers both ways to be without valid credentials: first no date at all, then one that
        // passed a second ago.
        weibo->setExpirationDate(expired ? std::optional(Date::now() - 1) : std::nullopt);
        EXPECT_FALSE(weibo->requestWithURL("users/show.json", {}, "GET", recorder));
        // Nothing is reported inside the call, so the caller has its null result before either
        // delegate hears of the failure.
        EXPECT_TRUE(recorder->lines.empty());
        drain();
        // One refusal makes two reports, first to the client's delegate and then to the request's,
        // here the same recorder. The second has a null request because none was made.
        EXPECT_EQ(recorder->lines, (std::vector<std::string>{"token 21315", "error none 21315"}));
        EXPECT_EQ(transport->count(), 0u);
    }
}

}  // namespace
}  // namespace kit
