/*
 * Turns an HTML page into plain text in one forward scan, without building a document tree. The
 * bytes are first made valid UTF-8, then each step of plainTextOfPage consumes a reference, white
 * space, a run of text, a comment or a tag and feeds the result to a TextBuilder. The builder
 * collapses white space and starts new lines, and its lines method drops the empty ones at the
 * end. The helpers that take pos by reference move it past what they have read.
 */
#include "kit/components/WebViewText.h"

#include "kit/base/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

namespace kit {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

constexpr std::array<std::string_view, 4> kHiddenElements{"script", "style", "title", "template"};
// Both the opening and the closing tag of these elements break the line; the surplus empty lines
// vanish in TextBuilder::lines.
constexpr std::array<std::string_view, 30> kLineElements{
    "address", "article", "blockquote", "br", "dd", "div", "dl",      "dt",    "fieldset", "figure",
    "footer",  "form",    "h1",         "h2", "h3", "h4",  "h5",      "h6",    "header",   "hr",
    "li",      "main",    "nav",        "ol", "p",  "pre", "section", "table", "tr",       "ul"};
// Names are matched exactly, case included, so "&AMP;" stays as written.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNamedReferences{
    {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}}};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiAlnum(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Writes one to four bytes, depending on the range of c. For example, 0x20AC falls in the third
// range and gives E2 82 AC. The caller must pass a valid code point: surrogates and values above
// 0x10FFFF are not checked here.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        // A sequence that decodes is copied unchanged, while one that does not is replaced and the
        // scan moves on, so bad input cannot stall the loop.
        if (decodeUtf8(text, pos)) {
            out.append(text.substr(start, pos - start));
        } else {
            out.append(kReplacement);
            ++pos;
        }
    }
    return out;
}

// How far past its "&" the ";" of the longest reference read ("&#x0010FFFF;" and the like) may lie.
constexpr std::size_t kLongestReference = 12;

// The text of the character reference "&...;" at pos, moving pos past it; none when there is none
// there (the ampersand then stands for itself). Only the reach of the longest reference is searched,
// so a page of ampersands reads in one pass.
std::optional<std::string> characterReference(std::string_view html, std::size_t& pos) {
    // Cutting the view at pos + 13 means a semicolon more than 12 places on is never found.
    std::size_t semicolon = html.substr(0, pos + kLongestReference + 1).find(';', pos + 1);
    if (semicolon == std::string_view::npos) return std::nullopt;
    std::string_view name = html.substr(pos + 1, semicolon - pos - 1);
    std::string text;
    if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string_view digits = name.substr(hex ? 2 : 1);
        unsigned long value = 0;
        auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        // The digits must be used up to the last one: "&#12a;" and "&#x;" are no references and
        // stay as literal text, as does a number too large for value.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        // Zero, surrogates and values above 0x10FFFF are well-formed references without a usable
        // character, so they yield the replacement, not literal text.
        bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        if (valid)
            appendUtf8(text, char32_t(value));
        else
            text = kReplacement;
    } else {
        auto it = std::find_if(kNamedReferences.begin(), kNamedReferences.end(),
                               [&](const auto& entry) { return entry.first == name; });
        if (it == kNamedReferences.end()) return std::nullopt;
        text = it->second;
    }
    // pos moves only on success; after every nullopt the caller still stands on the ampersand and
    // steps over it itself.
    pos = semicolon + 1;
    return text;
}

// Collects the text: white space in the page is one pending space, written only before more text on
// the same line.
class TextBuilder {
  public:
    void text(std::string_view piece) {
        // The pending space is dropped at the start of the output and after a line break, so "a",
        // any amount of white space and "b" give "a b", while no line begins with a collapsed
        // space.
        if (spacePending_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
        spacePending_ = false;
        out_.append(piece);
    }
    void space() { spacePending_ = true; }
    void lineBreak() {
        out_ += '\n';
        spacePending_ = false;
    }

    // The lines, trimmed, without empty ones.
    std::string lines() const {
        std::string result;
        std::size_t start = 0;
        while (start <= out_.size()) {
            // When no newline is left, find returns npos and min turns it into the end of the
            // text. start then becomes size + 1, which ends the loop after the last line.
            std::size_t end = std::min(out_.find('\n', start), out_.size());
            std::string line = trimWhitespaceAndNewlines(std::string_view(out_).substr(start, end - start));
            if (!line.empty()) {
                if (!result.empty()) result += '\n';
                result += line;
            }
            start = end + 1;
        }
        return result;
    }

  private:
    std::string out_;
    bool spacePending_ = false;
};

// The position just past the tag that starts at pos (at "<"), quoted attribute values skipped whole.
std::size_t tagEnd(std::string_view html, std::size_t pos) {
    // Holds the quote character that is open, or 0. In <a title="x > y"> the first ">" lies inside
    // quotes and does not end the tag, and an apostrophe inside double quotes closes nothing.
    char quote = 0;
    for (std::size_t q = pos + 1; q < html.size(); ++q) {
        char c = html[q];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return q + 1;
        }
    }
    // A tag that is never closed takes the rest of the page with it.
    return html.size();
}

}  // namespace

std::string plainTextOfPage(std::string_view page) {
    const std::string html = validUtf8(page);
    // Names are looked up in a lower-case copy. The conversion maps byte to byte, so a position in
    // lowered is the same position in html.
    std::string lowered(html.size(), ' ');
    std::transform(html.begin(), html.end(), lowered.begin(), lower);
    const std::size_t n = html.size();
    TextBuilder builder;
    std::size_t pos = 0;
    while (pos < n) {
        char c = html[pos];
        if (c == '&') {
            // The decoded text goes straight to the builder and is not scanned again, so
            // "&lt;b&gt;" shows as "<b>" and is not taken for a tag.
            if (auto text = characterReference(html, pos)) {
                // A reference to white space ("&#9;", "&#10;", "&#32;") collapses like the white space
                // itself.
                if (text->size() == 1 && isSpace((*text)[0]))
                    builder.space();
                else
                    builder.text(*text);
            } else {
                builder.text("&");
                ++pos;
            }
            continue;
        }
        if (isSpace(c)) {
            builder.space();
            ++pos;
            continue;
        }
        if (c != '<') {
            // The current character is none of those searched for, so the run is at least one byte
            // long and the loop moves on.
            std::size_t next = html.find_first_of("&< \t\n\r\f", pos);
            if (next == std::string::npos) next = n;
            builder.text(std::string_view(html).substr(pos, next - pos));
            pos = next;
            continue;
        }
        if (html.compare(pos, 4, "<!--") == 0) {
            // Comments are ended by "-->" alone and not through tagEnd, because they may contain
            // ">" and unpaired quotes. One left open hides the rest of the page.
            std::size_t end = html.find("-->", pos + 4);
            pos = end == std::string::npos ? n : end + 3;
            continue;
        }
        std::size_t p = pos + 1;
        bool closing = p < n && html[p] == '/';
        if (closing) ++p;
        if (p < n && !closing && (html[p] == '!' || html[p] == '?')) {
            pos = tagEnd(html, pos);
            continue;
        }
        // A "<" that starts no tag name is plain text, so "a < b" comes out unchanged.
        if (p >= n || !isAsciiLetter(html[p])) {
            builder.text("<");
            ++pos;
            continue;
        }
        std::size_t nameEnd = p;
        while (nameEnd < n && isAsciiAlnum(html[nameEnd])) ++nameEnd;
        std::string_view name = std::string_view(lowered).substr(p, nameEnd - p);
        pos = tagEnd(html, pos);
        if (!closing && contains(kHiddenElements, name)) {
            // The content is skipped unparsed up to the matching closing tag, so a "<" or a quote
            // inside a script is not read as markup. Without a closing tag the rest of the page is
            // dropped.
            std::size_t close = lowered.find("</" + std::string(name), pos);
            pos = close == std::string::npos ? n : tagEnd(html, close);
            continue;
        }
        // Other tags add nothing, not even a space, so "b<i>ol</i>d" reads as "bold".
        if (contains(kLineElements, name)) builder.lineBreak();
    }
    return builder.lines();
}

}  // namespace kit
