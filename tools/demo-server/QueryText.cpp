/*
 * Takes request queries apart and converts their escapes, and formats times for the log.
 * splitQuery does the cutting for queryValue and decodedQuery and leaves escapes alone, so an
 * escaped "&" or "=" cannot split a value. searchWord cuts the raw text itself, because a word may
 * hold those characters unescaped.
 */
#include "QueryText.h"

#include "kit/base/Gb18030.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace talvex::demo {

std::string rawQuery(std::string_view target) {
    const auto q = target.find('?');
    if (q == std::string_view::npos) return {};
    auto query = target.substr(q + 1);
    return std::string(query.substr(0, query.find('#')));
}

std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        const auto amp = query.find('&');
        // Without a further "&" this takes the whole rest. "a=1&&b=x=y&c" gives (a, 1), (b, x=y)
        // and (c, empty); the empty part is skipped.
        const auto part = query.substr(0, amp);
        if (!part.empty()) {
            const auto eq = part.find('=');
            if (eq == std::string_view::npos) {
                pairs.emplace_back(std::string(part), std::string());
            } else {
                pairs.emplace_back(std::string(part.substr(0, eq)), std::string(part.substr(eq + 1)));
            }
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return pairs;
}

std::optional<std::string> queryValue(std::string_view query, std::string_view key) {
    for (auto& [k, v] : splitQuery(query)) {
        if (k == key) return v;
    }
    return std::nullopt;
}

kit::Value decodedQuery(std::string_view query) {
    kit::Value out = kit::Value::object();
    for (auto& [key, value] : splitQuery(query)) {
        const std::string name = kit::Gb18030::unescape(key).value_or(key);
        // Names are compared after decoding, so two spellings of one key count as a repeat.
        if (!out.contains(name)) out[name] = kit::Gb18030::unescape(value).value_or(value);
    }
    return out;
}

std::string searchWord(std::string_view query) {
    if (!query.starts_with("word=")) {
        const auto at = query.find("&word=");
        if (at == std::string_view::npos) return {};
        // Drops only the "&", so both cases go on with a query that begins with "word=".
        query.remove_prefix(at + 1);
    }
    query.remove_prefix(5);
    // The last "&v=" is the cut: "word=a&v=b&v=5" gives "a&v=b".
    return std::string(query.substr(0, query.rfind("&v=")));
}

std::string percentDecoded(std::string_view text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands, so "100%" comes through
        // unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(char(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(plusIsSpace && text[i] == '+' ? ' ' : text[i]);
        }
    }
    return out;
}

std::string percentEncoded(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Must be unsigned: isalnum is undefined for negative values, and the shift below would give a
    // negative index.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(char(c));
        } else {
            out += {'%', digits[c >> 4], digits[c & 15]};
        }
    }
    return out;
}

std::string timestampText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm utc{};
    // The _r form fills our own struct, so threads do not share a result.
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms % 1000));
    return text;
}

}  // namespace talvex::demo
