// The microblog open API stand-in: the authorisation-code steps, the token checks and the three calls.
#include "DemoServerTest.h"
#include "DemoSettings.h"
#include "QueryText.h"
#include "kit/storage/AppHome.h"
#include "kit/testing/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace talvex::demo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Drives the sign-in as an application would: authorize() yields a code in a redirect, exchange()
// turns the code into a token, and the calls carry that token. When a step fails, code() and
// token() return an empty string, which the tests check before relying on it.
class WeiboTest : public DemoServerTest {
  protected:
    // The redirect address contains the server's port, so the base class must have set server_
    // before settings_ is built; bases are constructed before members.
    WeiboTest() : settings_(demoSettings(server_->port())) {}

    std::string redirect() const { return settings_.weiboRedirectUrl(); }

    // Address and state go in encoded, since a blank or "&" in them would break the query. The
    // client id goes in as given, so a test can send an empty or unknown one.
    httplib::Result authorize(const std::string& clientId, const std::string& redirectUrl,
                              const std::string& state = "s1") {
        return get("/weibo/oauth2/authorize?client_id=" + clientId +
                   "&redirect_uri=" + percentEncoded(redirectUrl) +
                   "&response_type=code&display=mobile&state=" + percentEncoded(state));
    }

    // The code of an authorisation that went through.
    std::string code() {
        auto answer = authorize(settings_.weiboAppKey(), redirect());
        // The code stands in the Location header of the 302 itself, so the test client must not
        // follow redirects.
        if (!answer || answer->status != 302) return {};
        const std::string location = answer->get_header_value("Location");
        return queryValue(rawQuery(location), "code").value_or("");
    }

    // The client id is always the registered one, which leaves secret, code and address for the
    // tests to get wrong one at a time.
    httplib::Result exchange(const std::string& code, const std::string& secret,
                             const std::string& redirectUrl) {
        return post("/weibo/oauth2/access_token", "client_id=" + settings_.weiboAppKey() + "&client_secret=" +
                                                      secret + "&grant_type=authorization_code&code=" + code +
                                                      "&redirect_uri=" + percentEncoded(redirectUrl));
    }

    // Each call runs a whole new sign-in, because a code cannot be exchanged twice.
    std::string token() {
        auto answer = exchange(code(), settings_.weiboAppSecret(), redirect());
        if (!answer) return {};
        return kit::text(kit::parseJson(answer->body).value_or(kit::Value()), "access_token").value_or("");
    }

    // A request without an answer and a body that is not JSON both give a default kit::Value, so
    // the result is never dereferenced when it is empty.
    static kit::Value body(const httplib::Result& result) {
        return result ? kit::parseJson(result->body).value_or(kit::Value()) : kit::Value();
    }

    // Items with an empty file name and type are plain form fields. An empty picture leaves the
    // "pic" part out altogether, which is how the missing-picture case is made.
    httplib::Result upload(const std::string& token, const std::string& status, const std::string& picture) {
        httplib::MultipartFormDataItems items = {{"access_token", token, "", ""}, {"status", status, "", ""}};
        if (!picture.empty()) items.push_back({"pic", picture, "wallpaper.jpg", "image/jpeg"});
        return client().Post("/weibo/statuses/upload.json", items);
    }

    kit::Settings settings_;
};

TEST_F(WeiboTest, AuthorizeRedirectsOnlyTheRegisteredApplicationToItsAddress) {
    // (The test client hands header values over decoded, so the state holds no "&".)
    auto granted = authorize(settings_.weiboAppKey(), redirect(), "s-1_好 x");
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->status, 302);
    const std::string location = granted->get_header_value("Location");
    EXPECT_THAT(location, StartsWith(redirect() + "?code="));
    // The state must come back unchanged. Decoding a value that is already decoded changes nothing
    // here, because this state holds no "%".
    EXPECT_EQ(percentDecoded(queryValue(rawQuery(location), "state").value_or(""), false), "s-1_好 x");

    // The address must match in full: one that merely begins with the registered address is
    // refused too.
    const std::pair<std::string, std::string> refused[] = {
        {settings_.weiboAppKey(), "http://attacker.example/steal"},
        {settings_.weiboAppKey(), redirect() + "/more"},
        {"1234567890", redirect()},
        {"", redirect()},
    };
    for (const auto& [clientId, address] : refused) {
        auto answer = authorize(clientId, address);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << clientId << " " << address;
        // A refusal is answered in place; nothing is sent on to the address in the request.
        EXPECT_FALSE(answer->has_header("Location"));
        EXPECT_THAT(answer->body, HasSubstr("error_code"));
    }
}

TEST_F(WeiboTest, CodeExchangeChecksSecretCodeAndAddress) {
    const std::string good = code();
    ASSERT_FALSE(good.empty());
    struct Case {
        std::string code, secret, redirect;
        int errorCode;
    };
    // Three of these use the good code, and the exchange after the loop still succeeds with it: a
    // refused attempt does not use the code up.
    const Case cases[] = {
        {good, "0000000000000000000000000000000", redirect(), 21324},  // wrong secret
        {good, "", redirect(), 21324},
        {"not-a-code", settings_.weiboAppSecret(), redirect(), 21325},
        {good, settings_.weiboAppSecret(), "http://127.0.0.1:1/other", 21322},
    };
    for (const auto& c : cases) {
        const kit::Value answer = body(exchange(c.code, c.secret, c.redirect));
        EXPECT_EQ(kit::get(answer, "error_code"), c.errorCode)
            << c.code << " " << c.secret << " " << c.redirect;
        EXPECT_FALSE(kit::text(answer, "access_token"));
    }
    const kit::Value granted = body(exchange(good, settings_.weiboAppSecret(), redirect()));
    EXPECT_THAT(kit::text(granted, "access_token").value_or(""), StartsWith("2.00"));
    EXPECT_EQ(kit::text(granted, "uid"), WeiboStandIn::kUserId);
    EXPECT_GT(kit::intValue(kit::get(granted, "expires_in")), 0);
    // A code is good for one exchange only.
    EXPECT_EQ(kit::get(body(exchange(good, settings_.weiboAppSecret(), redirect())), "error_code"), 21325);
}

TEST_F(WeiboTest, EveryCallChecksTheToken) {
    const std::string valid = token();
    ASSERT_FALSE(valid.empty());
    const std::string show = "/weibo/users/show.json?uid=" + std::string(WeiboStandIn::kUserId);
    EXPECT_EQ(kit::text(body(get(show + "&access_token=" + valid)), "screen_name"), WeiboStandIn::kUserName);
    httplib::Headers header = {{"Authorization", "OAuth2 " + valid}};
    EXPECT_EQ(kit::text(body(client().Get(show, header)), "screen_name"), WeiboStandIn::kUserName);

    // A missing token and an unknown one share status 401 and differ only in the error code.
    const std::pair<std::string, int> cases[] = {{"", 21301}, {"2.00unknown", 21332}};
    for (const auto& [token, code] : cases) {
        auto answer = get(show + "&access_token=" + token);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
        EXPECT_EQ(kit::get(body(answer), "error_code"), code) << token;
        // Errors name the path as "/2/...", not as the "/weibo/..." path that was requested.
        EXPECT_EQ(kit::text(body(answer), "request"), "/2/users/show.json");
    }

    // Expiry comes after the checks that need a working token. The upload sends "x" as its picture
    // and still gets 21327, so the token is checked before the picture.
    ASSERT_TRUE(post("/_admin/weibo/expire"));
    for (const auto& answer :
         {get(show + "&access_token=" + valid), upload(valid, "过期了", "x"),
          client().Post("/weibo/friendships/create.json", "access_token=" + valid + "&screen_name=x",
                        "application/x-www-form-urlencoded")}) {
        EXPECT_EQ(kit::get(body(answer), "error_code"), 21327);
    }
    EXPECT_FALSE(token().empty());  // a new sign-in gives a fresh token
}

TEST_F(WeiboTest, UploadTakesAPictureOnceForTheSameText) {
    const std::string valid = token();
    const std::string picture = get("/thumb/10001.jpg")->body;
    const std::string text = "精美壁纸分享 #Talvex壁纸#";

    const kit::Value posted = body(upload(valid, text, picture));
    EXPECT_EQ(kit::text(posted, "text"), text);
    EXPECT_TRUE(kit::get(posted, "id").is_number());
    EXPECT_EQ(kit::text(kit::get(posted, "user"), "idstr"), WeiboStandIn::kUserId);

    // The calls run in the order written, after the accepted upload, so the first repeats a text
    // already posted. The others each break one other rule, such as 141 characters where 140 is
    // the limit.
    const std::pair<kit::Value, int> refused[] = {
        {body(upload(valid, text, picture)), 20019},             // the same text twice
        {body(upload(valid, "没有图片", "")), 10016},            // no picture
        {body(upload(valid, "不是图片", "plain text")), 20005},  // not a picture
        {body(upload(valid, std::string(141, 'a'), picture)), 20012},
        {body(upload(valid, "", picture)), 10016},
    };
    for (const auto& [answer, code] : refused)
        EXPECT_EQ(kit::get(answer, "error_code"), code) << answer.dump();
    // Exactly 140 characters pass. The text also differs from the one posted above, so the rule
    // against repeats does not apply.
    EXPECT_EQ(kit::text(body(upload(valid, std::string(140, 'a'), picture)), "text"), std::string(140, 'a'));
}

TEST_F(WeiboTest, FollowingTheOfficialAccountOnce) {
    const std::string form =
        "access_token=" + token() + "&screen_name=" + percentEncoded(WeiboStandIn::kOfficialName);
    // Both calls send the same form and so the same token; the second finds the account already
    // followed.
    auto follow = [&] {
        return body(
            client().Post("/weibo/friendships/create.json", form, "application/x-www-form-urlencoded"));
    };
    EXPECT_EQ(kit::text(follow(), "screen_name"), WeiboStandIn::kOfficialName);
    EXPECT_EQ(kit::get(follow(), "error_code"), 20506);
    auto wrongMethod = get("/weibo/statuses/upload.json");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 405);
}

// Needs no server: 4321 only ends up inside the addresses. The file is read back, parsed and
// compared with the settings built in memory for the same port.
TEST(DemoSettingsTest, SettingsFilePointsAtThePortAndLoads) {
    const kit::testing::TemporaryFolder folder("talvex-settings");
    const std::filesystem::path& dir = folder.path();
    ASSERT_TRUE(writeDemoSettings(dir / "settings.json", 4321));
    auto loaded =
        kit::Settings::fromValue(kit::parseJson(*kit::AppHome::readFile(dir / "settings.json")).value());
    ASSERT_TRUE(loaded) << loaded.error().description;
    EXPECT_EQ(*loaded, demoSettings(4321));
    EXPECT_EQ(loaded->contentServer(), "http://127.0.0.1:4321/");
    EXPECT_EQ(loaded->downloadPrefix(), "http://127.0.0.1:4321/download.php?id=");
    EXPECT_EQ(loaded->weiboRedirectUrl(), "http://127.0.0.1:4321/weibo/callback");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace talvex::demo::testing
