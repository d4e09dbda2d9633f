#include "kit/components/WebViewText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

TEST(WebViewTextTest, PagesReadAsPlainText) {
    struct Case {
        std::string html;
        std::string text;
    };
    const std::vector<Case> cases{
        {"<html><head><title>T</title><style>p{color:red}</style></head><body><p>Hello "
         "<b>world</b></p></body>"
         "</html>",
         "Hello world"},
        {"<h1>授权失败</h1><p>error: redirect_uri_mismatch</p><div>code<br>21322</div>",
         "授权失败\nerror: redirect_uri_mismatch\ncode\n21322"},
        {"  a \n\t b  <p>  </p>  <p>c</p>", "a b\nc"},
        {"<script>document.write('<p>x</p>')</script>after", "after"},
        {"<SCRIPT type=\"text/javascript\">var a = '</p>';</SCRIPT>ok", "ok"},
        {"before<!-- <p>hidden</p> -->after", "beforeafter"},
        {"<!DOCTYPE html><p>x</p>", "x"},
        {"<a href=\"x>y\" title='>'>link</a>", "link"},
        {"a < b, 2<3 and c<d", "a < b, 2<3 and c"},
        {"&amp;&lt;&gt;&quot;&apos; &#65;&#x42;&#X43; &#20320;", "&<>\"' ABC 你"},
        {"&copy; &unknown; & alone; &#;", "&copy; &unknown; & alone; &#;"},
        {"[&#0;][&#x110000;][&#xD800;]", "[\xEF\xBF\xBD][\xEF\xBF\xBD][\xEF\xBF\xBD]"},
        {"x&nbsp;y", "x\xC2\xA0y"},
        {"a&#9;b&#10;c&#13;d&#12;e&#32; f &#x20;&#32;g", "a b c d e f g"},
        {"<p>&#32;x&#9;</p>", "x"},
        // A reference reaches at most twelve characters past its ampersand.
        {"&#x000000041;|&#x0000000041;|&&&amp;", "A|&#x0000000041;|&&&"},
        {"bad \xFF\xFE bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
        {"<p>unclosed <script>never ends", "unclosed"},
        {"<p title=\"unclosed", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(plainTextOfPage(c.html), c.text);
    }
}

// An ampersand looks for its semicolon no further than the longest reference reaches, so a page of
// ampersands reads in one pass rather than one pass over the rest of the page for each of them (which
// takes minutes at this size).
TEST(WebViewTextTest, PageOfAmpersandsReadsInOnePass) {
    const std::string page(6 << 20, '&');
    EXPECT_EQ(plainTextOfPage(page), page);
}

}  // namespace
}  // namespace kit
