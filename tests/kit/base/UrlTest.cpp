/*
 * Checks Url::parse() on addresses it accepts, piece by piece, and on texts it must refuse, then
 * percentDecoded() on pieces of a query. Parsing refuses unescaped spaces and non-ASCII text
 * instead of escaping them, so callers have to escape beforehand.
 */
#include "kit/base/Url.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Url, ParsesAbsoluteHttpAddresses) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* query;
    };
    // Pieces are normalised: scheme and host in lower case, a missing port as 80 or 443 by scheme,
    // an empty path as "/". The query runs from the first "?" to the "#", so "?q=a?b/c#frag" gives
    // "q=a?b/c".
    const Case cases[] = {
        {"http://127.0.0.1:8765/cates_s.php?v=2.3.0&dn=iPhone5_2", "http", "127.0.0.1", 8765, "/cates_s.php",
         "v=2.3.0&dn=iPhone5_2"},
        {"HTTPS://Example.COM", "https", "example.com", 443, "/", ""},
        {"http://example.com?a=1", "http", "example.com", 80, "/", "a=1"},
        {"http://h/iosquery?word=%C0%B6%20%CC%EC&v=1", "http", "h", 80, "/iosquery",
         "word=%C0%B6%20%CC%EC&v=1"},
        {"http://h/a/b/?", "http", "h", 80, "/a/b/", ""},
        {"http://h/p?q=a?b/c#frag", "http", "h", 80, "/p", "q=a?b/c"},
        {"http://h:65535/x;y=1,2@3!$'()*+", "http", "h", 65535, "/x;y=1,2@3!$'()*+", ""},
        {"http://my_host-1.example/", "http", "my_host-1.example", 80, "/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value());
        // text() returns the address as it was written, with its capitals and its fragment.
        EXPECT_EQ(url->text(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
    }
}

TEST(Url, RefusesWhatIsNotOne) {
    // Ports 0 and 65536 are refused, while the test above accepts 65535. Escapes are checked in
    // the path, the query and the fragment alike, and a second "#" is refused.
    const char* cases[] = {
        "",
        "127.0.0.1:8765/x",  // no scheme
        "/relative/path",
        "ftp://h/x",  // another scheme
        "pravik://",
        "http://",  // no host
        "http:///path",
        "http://h:/x",  // empty port
        "http://h:0/",
        "http://h:65536/",
        "http://h:80a/",
        "http://user:pw@h/",  // credentials in the address
        "http://[::1]/",
        "http://h/a b",  // space
        "http://h/a\tb",
        "http://h/\x01",
        "http://h/壁纸",  // non-ASCII
        "http://h/%",     // malformed escapes
        "http://h/%4",
        "http://h/?q=%G0",
        "http://h/#%zz",
        "http://h/\"x\"",
        "http://h/<x>",
        "http://h/a|b",
        "http://h/a\\b",
        "http://h/{x}",
        "http://h/a^b",
        "http://h/a`b",
        "http://h/[x]",
        "http://h/#a#b",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Url::parse(text).has_value());
    }
}

// PlusSign::Space turns only a literal "+" into a space: "a+b%2B" gives "a b+", so the escaped
// plus survives. One broken escape leaves no result at all, even after good text as in "ab%4".
TEST(Url, QueryPiecesDecodeTheirEscapesAndPlusSignsAsAsked) {
    const struct {
        const char* text;
        PlusSign plus;
        std::optional<std::string> decoded;
    } cases[] = {
        {"a%20b%2fc%2F", PlusSign::Kept, "a b/c/"},
        {"a+b", PlusSign::Kept, "a+b"},
        {"a+b%2B", PlusSign::Space, "a b+"},
        {"%e4%BD%a0", PlusSign::Kept, "\xe4\xbd\xa0"},
        {"", PlusSign::Space, ""},
        {"ab%4", PlusSign::Kept, std::nullopt},
        {"ab%", PlusSign::Space, std::nullopt},
        {"%g1", PlusSign::Kept, std::nullopt},
        {"%1", PlusSign::Space, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(percentDecoded(c.text, c.plus), c.decoded) << c.text;
}

}  // namespace
}  // namespace kit
