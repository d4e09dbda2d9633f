// The microblog sign-in: the page's redirect check and the token answer. A code goes to the token
// exchange only from the registered redirect address, a page that loads starts nothing, every
// sign-in ends exactly once, and only a whole token answer signs in.
//
// Input: the address the page is about to load ("$STATE" stands for the sign-in's state), a 0xFF
// byte, one byte of status, then the token answer's body.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/base/Date.h"
#include "kit/base/Error.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/base/Url.h"
#include "kit/net/CookieStore.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/sdk/SinaWeiboDelegate.h"
#include "kit/testing/Environment.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr const char* kApi = "http://api.example/2/";
constexpr const char* kRedirect = "http://site.example/weibo/callback";

// The empty TestBody only makes the fixture a concrete class, so that it can be created as a local
// for each input.
class World : public kit::testing::Environment {
  public:
    void TestBody() override {}
};

// Counts how sign-ins end. The sum of the three counters shows a second ending even when it is of
// another kind than the first.
struct Ends : kit::SinaWeiboDelegate {
    int logins = 0, cancels = 0, failures = 0;
    void sinaweiboDidLogIn(kit::SinaWeibo&) override { ++logins; }
    void sinaweiboLogInDidCancel(kit::SinaWeibo&) override { ++cancels; }
    void logInDidFailWithError(kit::SinaWeibo&, const kit::Error&) override { ++failures; }
    int total() const { return logins + cancels + failures; }
};

// Stands in for the sign-in page: it keeps the address it was asked to show and loads nothing. The
// test then plays the page's part by calling the delegate itself.
struct Page : kit::SinaWeiboAuthorizePage {
    explicit Page(std::weak_ptr<kit::SinaWeiboAuthorizePageDelegate> d) : delegate(std::move(d)) {}
    void show(kit::HttpRequest request) override { shown = request.address(); }
    void hide() override { hidden = true; }
    std::weak_ptr<kit::SinaWeiboAuthorizePageDelegate> delegate;
    std::string shown;
    bool hidden = false;
};

// Cuts out the value after "state=", which is 6 characters long. In "a?state=xy&b=1" the match is
// at 2 and the "&" at 10, so 10 - 2 - 6 = 2 characters are taken. With no "&" the value runs to
// the end.
std::string stateOf(const std::string& address) {
    auto at = address.find("state=");
    FUZZ_CHECK(at != std::string::npos);
    auto end = address.find('&', at);
    return address.substr(at + 6, end == std::string::npos ? end : end - at - 6);
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Compares all parts but the query, since the sign-in's answer arrives there. An address that does
// not parse is no redirect address.
bool isRedirectAddress(const std::string& address) {
    auto url = kit::Url::parse(address);
    auto registered = kit::Url::parse(kRedirect);
    return url && url->scheme() == registered->scheme() && url->host() == registered->host() &&
           url->port() == registered->port() && url->path() == registered->path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Without a 0xFF byte the whole input is the address and the answer is empty.
    auto split = input.find('\xFF');
    std::string address(input.substr(0, split));
    std::string_view answer = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    World world;
    kit::Settings settings;
    settings.setWeiboApi(kApi);
    kit::Settings::setCurrent(settings);
    auto transport = std::make_shared<kit::ScriptedTransport>();
    kit::Transport::setShared(transport);
    std::shared_ptr<Page> page;
    // The factory holds a reference to the local page, so it must be taken out again before this
    // function returns.
    kit::SinaWeibo::setAuthorizePageFactory([&page](std::weak_ptr<kit::SinaWeiboAuthorizePageDelegate> d) {
        page = std::make_shared<Page>(std::move(d));
        return page;
    });
    auto ends = std::make_shared<Ends>();
    {
        // The inner block ends the sign-in object's life before the shared transport and settings
        // are put back below.
        auto weibo = kit::make<kit::SinaWeibo>("3000000001", "secret", kRedirect, ends);
        weibo->logIn();
        FUZZ_CHECK(page && !page->shown.empty());
        // The state is known only once logIn has shown the page. Putting it in lets an input come
        // back with the matching state.
        address = replaced(address, "$STATE", stateOf(page->shown));
        bool loads = page->delegate.lock()->authorizePageShouldLoad(kit::HttpRequest(address));
        world.drain();
        if (isRedirectAddress(address)) FUZZ_CHECK(!loads);
        if (loads) FUZZ_CHECK(ends->total() == 0 && transport->count() == 0);
        // The code is exchanged only when it came back to the registered address.
        FUZZ_CHECK(transport->count() <= 1);
        // One request means a code was accepted. The sign-in must still be open here, as its end
        // depends on the answer given below.
        if (transport->count() == 1) {
            FUZZ_CHECK(isRedirectAddress(address));
            FUZZ_CHECK(transport->request(0).url == std::string(kApi) + "oauth2/access_token");
            FUZZ_CHECK(ends->total() == 0);
            // An odd first byte answers 200 and an even one 400: "1" is 0x31 and gives 200, "0" is
            // 0x30 and gives 400. An empty answer is a 200 with no body.
            int status = answer.empty() ? 200 : (static_cast<unsigned char>(answer[0]) % 2 ? 200 : 400);
            std::string body(answer.empty() ? answer : answer.substr(1));
            transport->respond(0, status, {{"Content-Type", "application/json;charset=UTF-8"}}, body);
            world.drain();
        }
        // A page that was stopped has ended the sign-in by now, either at once or through the
        // token answer.
        if (!loads) FUZZ_CHECK(ends->total() == 1);
        FUZZ_CHECK(ends->total() <= 1);
        FUZZ_CHECK((ends->logins == 1) == weibo->isLoggedIn());
        if (ends->logins) {
            FUZZ_CHECK(!weibo->accessToken().empty() && !weibo->userID().empty());
            FUZZ_CHECK(*weibo->expirationDate() >= kit::Date::now());
        }
        // Ends whatever is still unanswered while the sign-in object and its delegate are alive.
        transport->failPending({kit::ErrorCode::kCancelled, ""});
        world.drain();
    }
    // These are shared by the whole process, and the next input runs in the same one.
    kit::SinaWeibo::setAuthorizePageFactory(nullptr);
    kit::Transport::setShared(nullptr);
    kit::Settings::setCurrent(kit::Settings());
    kit::CookieStore::shared().removeAll();
    return 0;
}
