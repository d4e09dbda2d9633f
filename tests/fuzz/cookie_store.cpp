// Cookies from answers: no cookie ever reaches a host it does not belong to. A cookie set by one host
// may go back to that host, and to no host of another site: the same registrable domain (one label
// below a public suffix), both names, never an address. The Cookie field holds no control character,
// and deleting a host's cookies leaves none that would go to it.
//
// Input: one step a line. "set URL FIELD" takes FIELD as a Set-Cookie field of an answer from URL;
// "get URL" asks for the Cookie field of a request to URL; "delete HOST" deletes HOST's cookies. Each
// set gets a mark in its value ("#7#" for line 7), so a cookie sent back names the line that set it.
#include <libpsl.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/base/Text.h"
#include "kit/net/CookieStore.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        auto end = text.find('\n');
        pieces.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return pieces;
}

// The word before the first space, and the rest.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    auto space = text.find(' ');
    if (space == std::string_view::npos) return {text, {}};
    return {text.substr(0, space), text.substr(space + 1)};
}

// The host as DNS names it: lower case, one trailing dot dropped.
std::string bareHost(std::string host) {
    if (host.ends_with('.')) host.pop_back();
    return kit::asciiLowercase(host);
}

// A last label the resolver reads as a number: decimal, or hexadecimal after "0x".
bool isAddress(const std::string& host) {
    auto last = host.substr(host.rfind('.') + 1);
    if (last.starts_with("0x")) return last.find_first_not_of("0123456789abcdef", 2) == std::string::npos;
    return !last.empty() && last.find_first_not_of("0123456789") == std::string::npos;
}

// The site a name belongs to; none for an address, a public suffix or a name of empty labels.
std::optional<std::string> siteOf(const std::string& host) {
    if (host.empty() || isAddress(host) || host.find("..") != std::string::npos || host.front() == '.')
        return std::nullopt;
    static const psl_ctx_t* list = psl_latest(nullptr);
    const char* site = list ? psl_registrable_domain(list, host.c_str()) : nullptr;
    if (!site) return std::nullopt;
    return std::string(site);
}

bool belongs(const std::string& setter, const std::string& receiver) {
    if (setter == receiver) return true;
    auto site = siteOf(setter);
    return site && site == siteOf(receiver);
}

// The marks of the cookies in a Cookie field: the line number after the first "=" of each pair.
std::vector<std::size_t> marksIn(std::string_view header) {
    std::vector<std::size_t> marks;
    while (!header.empty()) {
        auto end = header.find("; ");
        std::string_view pair = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 2);
        auto equals = pair.find('=');
        FUZZ_CHECK(equals != std::string_view::npos);
        std::string_view value = pair.substr(equals + 1);
        FUZZ_CHECK(value.starts_with('#'));
        auto close = value.find('#', 1);
        FUZZ_CHECK(close != std::string_view::npos && close > 1);
        marks.push_back(std::stoul(std::string(value.substr(1, close - 1))));
    }
    return marks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::CookieStore store;
    std::map<std::size_t, std::string> setters;  // line → the host that answered
    auto steps = lines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t line = 0; line < steps.size(); ++line) {
        auto [step, rest] = firstWord(steps[line]);
        if (step == "delete") {
            store.deleteCookiesForHost(rest);
            for (const char* scheme : {"http://", "https://"}) {
                auto url = kit::Url::parse(std::string(scheme) + std::string(rest) + "/");
                if (url && url->host() == kit::asciiLowercase(rest))
                    FUZZ_CHECK(store.cookieHeader(*url).empty());
            }
            continue;
        }
        auto [address, field] = firstWord(rest);
        auto url = kit::Url::parse(address);
        if (!url) continue;
        if (step == "set") {
            std::string marked(field);
            if (auto equals = marked.find('='); equals != std::string::npos)
                marked.insert(equals + 1, "#" + std::to_string(line) + "#");
            setters[line] = bareHost(url->host());
            store.setCookies(*url, {{"Set-Cookie", marked}});
        } else if (step == "get") {
            std::string header = store.cookieHeader(*url);
            for (char c : header) FUZZ_CHECK(c != '\r' && c != '\n' && c != '\0');
            for (std::size_t mark : marksIn(header)) {
                FUZZ_CHECK(setters.contains(mark));
                FUZZ_CHECK(belongs(setters[mark], bareHost(url->host())));
            }
        }
    }
    return 0;
}
