/*
 * Checks which cookies a store accepts from an answer's header fields and which it sends back to a
 * given address. Each test hands setCookies() the fields with the address they came from, then
 * looks at what cookieHeader() gives for some address or at the cookies left in the store. The
 * header is compared as a whole string, so the order of the cookies is tested along with their
 * content. Nothing goes over the network, and each test builds its own store.
 */
#include "kit/net/CookieStore.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Takes the parsed value without a check, so the text must be an address that parses.
Url url(const char* text) {
    return *Url::parse(text);
}

TEST(CookieStoreTest, CookiesGoOnlyWhereTheirDomainPathAndSchemeAllow) {
    CookieStore store;
    store.setCookies(url("http://www.example.com/a/b"),
                     {{"Set-Cookie", "plain=1"},
                      {"set-cookie", "wide=2; Domain=.example.com; Path=/"},
                      {"Set-Cookie", "deep=3; Path=/a/b/c"},
                      {"Set-Cookie", "safe=4; Secure; Path=/"},
                      {"Set-Cookie", "foreign=5; Domain=other.com"},
                      {"Set-Cookie", "=nameless"}});
    struct Case {
        const char* address;
        const char* header;
    };
    // Cookies with longer paths come first, so for /a/b/c/d the order is deep (/a/b/c), plain
    // (/a), wide (/).
    const Case cases[] = {
        {"http://www.example.com/a/x", "plain=1; wide=2"},
        {"http://www.example.com/a/b/c/d", "deep=3; plain=1; wide=2"},
        {"http://img.example.com/a/x", "wide=2"},
        {"https://www.example.com/", "wide=2; safe=4"},
        {"http://www.example.com/ab", "wide=2"},
        {"http://other.com/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(store.cookieHeader(url(c.address)), c.header) << c.address;
}

// A Domain attribute naming a public suffix would send one site's cookie to every site below it.
TEST(CookieStoreTest, PublicSuffixDomainsAreRefusedUnlessTheyAreTheHostItself) {
    struct Case {
        const char* from;
        const char* field;
        const char* to;  // another site the cookie must not reach, or the host itself
        bool sent;
    };
    // A row with false can mean two things: the cookie was refused outright, so that with
    // Domain=.com not even the sender gets it back, or it was kept for its own host only, as with
    // github.io.
    const Case cases[] = {
        {"http://www.shop.com/", "s=1; Domain=com", "http://evil.com/", false},
        {"http://www.shop.com/", "s=1; Domain=.com", "http://www.shop.com/", false},
        {"http://www.shop.co.uk/", "s=1; Domain=co.uk", "http://evil.co.uk/", false},
        {"http://me.github.io/", "s=1; Domain=github.io", "http://you.github.io/", false},
        {"http://www.shop.com/", "s=1; Domain=shop.com", "http://img.shop.com/", true},
        {"http://me.github.io/", "s=1; Domain=me.github.io", "http://a.me.github.io/", true},
        // The suffix's own host keeps the cookie, for itself only.
        {"http://github.io/", "s=1; Domain=github.io", "http://github.io/", true},
        {"http://github.io/", "s=1; Domain=github.io", "http://me.github.io/", false},
        // An address matches only itself, on either side: a name ending in a number is an address.
        {"http://127.0.0.1/", "s=1; Domain=0.0.1", "http://10.0.0.1/", false},
        {"http://127.0.0.1/", "s=1; Domain=127.0.0.1", "http://127.0.0.1/", true},
        {"http://1.127.0.0.1/", "s=1; Domain=127.0.0.1", "http://127.0.0.1/", false},
        {"http://127.0.0.1/", "s=1; Domain=127.0.0.1", "http://9.127.0.0.1/", false},
        {"http://127.0.0.1/", "s=1", "http://9.127.0.0.1/", false},
        {"http://a.0x7f.1/", "s=1; Domain=0x7f.1", "http://0x7f.1/", false},
        // A trailing dot names the same host, on either side.
        {"http://evil.co.uk./", "s=1; Domain=co.uk.", "http://shop.co.uk./", false},
        {"http://evil.co.uk./", "s=1; Domain=.CO.UK.", "http://shop.co.uk/", false},
        {"http://evil.co.uk/", "s=1; Domain=co.uk.", "http://shop.co.uk/", false},
        {"http://www.shop.com./", "s=1; Domain=shop.com.", "http://img.shop.com/", true},
        {"http://www.shop.com/", "s=1", "http://www.shop.com./", true},
        {"http://www.shop.com/", "s=1; Domain=shop.com", "http://img.shop.com./", true},
        // A name with an empty label names no host.
        {"http://www.shop.com/", "s=1; Domain=shop..com", "http://www.shop.com/", false},
        {"http://www..shop.com/", "s=1", "http://www..shop.com/", false},
    };
    for (const auto& c : cases) {
        // Every row sets a cookie of the same name, so a shared store could answer one row with
        // the cookie of another.
        CookieStore store;
        store.setCookies(url(c.from), {{"Set-Cookie", c.field}});
        EXPECT_EQ(store.cookieHeader(url(c.to)), c.sent ? "s=1" : "")
            << c.from << " " << c.field << " " << c.to;
    }
}

// A control character would end or split the Cookie field that carries the cookie back.
TEST(CookieStoreTest, NamesAndValuesWithControlCharactersAreRefused) {
    // The first literal is split because "\x01b" would be read as one longer hex escape. The one
    // with a zero byte needs its length of 5, or the string would end at the zero. The tab is the
    // one control character here that is let through.
    CookieStore store;
    auto site = url("http://example.com/");
    store.setCookies(site, {{"Set-Cookie",
                             "a\x01"
                             "b=1"},
                            {"Set-Cookie", "c\rd=1"},
                            {"Set-Cookie", "e=1\r\nX-Injected: 1"},
                            {"Set-Cookie", "f=x\x7Fy"},
                            {"Set-Cookie", std::string("g=x\0y", 5)},
                            {"Set-Cookie", "kept=a\tb"}});
    EXPECT_EQ(store.cookieHeader(site), "kept=a\tb");
}

TEST(CookieStoreTest, ExpiredAndReplacedCookies) {
    CookieStore store;
    auto site = url("http://example.com/");
    store.setCookies(site, {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=1; Max-Age=3600"}});
    // The same name from the same site replaces "a", and a date in the past removes "b" although
    // its earlier Max-Age had an hour to run. Further down, Max-Age=0 removes "a" in the same way.
    store.setCookies(site,
                     {{"Set-Cookie", "a=2"}, {"Set-Cookie", "b=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT"}});
    EXPECT_EQ(store.cookieHeader(site), "a=2");
    store.setCookies(site, {{"Set-Cookie", "a=3; Max-Age=0"}});
    EXPECT_EQ(store.cookieHeader(site), "");
}

TEST(CookieStoreTest, DeletingAHostLeavesOtherHosts) {
    CookieStore store;
    store.setCookies(url("http://api.weibo.example/"), {{"Set-Cookie", "t=1; Domain=weibo.example"}});
    store.setCookies(url("http://login.weibo.example/"), {{"Set-Cookie", "u=1"}});
    store.setCookies(url("http://example.org/"), {{"Set-Cookie", "v=1"}});
    // Naming the parent host removes both the cookie set for that domain and the one that belongs
    // only to a host below it.
    store.deleteCookiesForHost("weibo.example");
    // This has to hold before the first element is read.
    ASSERT_EQ(store.cookies().size(), 1u);
    EXPECT_EQ(store.cookies()[0].name, "v");
}

}  // namespace
}  // namespace kit
