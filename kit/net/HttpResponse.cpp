/*
 * Looks up header fields without regard to case and derives the content type and the body length
 * of an answer from them; a malformed length counts as absent.
 */
#include "kit/net/HttpResponse.h"

#include "kit/base/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kit {

bool sameFieldName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // tolower is undefined for negative values other than EOF, so each char is made unsigned
        // first.
        return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
    });
}

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        if (sameFieldName(it->first, name)) return it->second;
    }
    return std::nullopt;
}

HttpResponse::HttpResponse(std::string url, int statusCode, HttpHeaders headers)
    : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {}

std::string HttpResponse::mimeType() const {
    std::string type = value("Content-Type").value_or("");
    // Without a ';' find gives npos and substr keeps the whole text; "Text/JSON ; charset=utf-8"
    // becomes "text/json".
    return asciiLowercase(trimWhitespaceAndNewlines(std::string_view(type).substr(0, type.find(';'))));
}

std::optional<std::int64_t> HttpResponse::expectedContentLength() const {
    auto text = value("Content-Length");
    if (!text) return std::nullopt;
    std::int64_t length = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), length);
    // The whole value must be a non-negative number: "12abc" stops early, and an overflowing value
    // sets ec.
    if (ec != std::errc() || end != text->data() + text->size() || length < 0) return std::nullopt;
    return length;
}

}  // namespace kit
