/*
 * Splits an http or https address into its parts and refuses it at the first broken rule, so a Url
 * exists only once its checks have passed. Parsing cuts views off the input in a fixed order:
 * scheme, authority with its port, then fragment before query. Escapes are checked here but left
 * as written; percentDecoded turns them into bytes separately, when a caller asks for it.
 */
#include "kit/base/Url.h"

#include "kit/base/Text.h"

namespace kit {
namespace {

bool isAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool isHex(char c) {
    return hexDigit(c) >= 0;
}
// Characters that may stand in a path, query or fragment besides "%" escapes (RFC 3986).
bool isUrlCharacter(char c) {
    return isAlpha(c) || isDigit(c) ||
           std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

// Every character allowed and every "%" followed by two hexadecimal digits.
bool isWellFormed(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // s.size() - i counts the characters from the "%" on. In "a%4" at i = 1 only two
            // remain, so the escape is refused before s[i + 2] could be read past the end.
            if (s.size() - i < 3 || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
        } else if (!isUrlCharacter(s[i])) {
            return false;
        }
    }
    return true;
}

// A registered name or IPv4 address: letters, digits, "-", "." and "_", not empty.
bool isHost(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isAlpha(c) && !isDigit(c) && c != '-' && c != '.' && c != '_') return false;
    return true;
}

std::optional<int> parsePort(std::string_view s) {
    // Five digits keep the sum within an int (99999 at most). Leading zeros count towards the
    // length: "00080" is 80, "000080" is refused.
    if (s.empty() || s.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    std::size_t colon = text.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    Url url;
    url.scheme_ = asciiLowercase(text.substr(0, colon));
    if (url.scheme_ == "http")
        url.port_ = 80;
    else if (url.scheme_ == "https")
        url.port_ = 443;
    else
        return std::nullopt;

    std::string_view rest = text.substr(colon + 3);
    std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    std::size_t portColon = authority.rfind(':');
    if (portColon != std::string_view::npos) {
        auto port = parsePort(authority.substr(portColon + 1));
        if (!port) return std::nullopt;
        url.port_ = *port;
        authority = authority.substr(0, portColon);
    }
    if (!isHost(authority)) return std::nullopt;
    url.host_ = asciiLowercase(authority);

    // The fragment goes first because it may hold a "?" itself: "/a#b?c" has the path "/a", no
    // query and the fragment "b?c".
    std::size_t hash = rest.find('#');
    std::string_view fragment = hash == std::string_view::npos ? std::string_view() : rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    std::size_t question = rest.find('?');
    std::string_view path = rest.substr(0, question);
    std::string_view query =
        question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
    if (!isWellFormed(path) || !isWellFormed(query) || !isWellFormed(fragment)) return std::nullopt;
    url.path_ = path.empty() ? "/" : std::string(path);
    url.query_ = query;
    url.text_ = text;
    return url;
}

std::optional<std::string> percentDecoded(std::string_view text, PlusSign plus) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+' && plus == PlusSign::Space) {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            if (text.size() - i < 3) return std::nullopt;
            int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%41" gives 4 * 16 + 1 = 65, an "A". The result can be any byte, a NUL or broken
            // UTF-8 included.
            out += char(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

}  // namespace kit
