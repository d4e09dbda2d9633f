/*
 * Reads dynamic JSON values leniently: a wrong type, a missing entry or unreadable text yields a
 * null Value, no value, zero, false or empty text. The conversions from a Value choose by its type
 * and send strings on to the functions that read plain text, so both give the same answer for the
 * same characters. Parsing and printing report failure as no value instead of throwing.
 */
#include "kit/base/Value.h"

#include <locale.h>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kit {
namespace {

// One lasting null, so that both get functions can return a reference even when nothing is found.
const Value& nullValue() {
    static const Value null;
    return null;
}

constexpr int kMaxDepth = 256;

// Depth of the deepest nesting, strings skipped; stops counting once past the limit.
bool nestsTooDeeply(std::string_view bytes) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (inString) {
            // Skips the escaped character, so that the quote in "a\"[" does not end the string and
            // the bracket after it is not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            // May go below zero for text such as "]]"; the parser refuses that text anyway.
            --depth;
        }
    }
    return false;
}

// The library's dump writes binary data as an object of byte numbers instead of failing, so
// prettyJson has to search for it at every level first.
bool holdsBinary(const Value& v) {
    if (v.is_binary()) return true;
    if (v.is_structured())
        for (const auto& child : v)
            if (holdsBinary(child)) return true;
    return false;
}

std::string_view skipSpace(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v'))
        ++i;
    return s.substr(i);
}

std::string numberText(const Value& v) {
    if (v.is_number_integer())
        return v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>())
                                      : std::to_string(v.get<std::int64_t>());
    double d = v.get<double>();
    // Whole numbers lose their fraction: 2.0 prints as "2". Below 1e15 the cast to long long is
    // exact; larger ones, fractions, infinities and NaN go to to_chars, which writes the shortest
    // text that reads back as the same double.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Casting a double outside the range of int is undefined, so the limits are tested before the
// cast. NaN fails both comparisons and needs a test of its own. Fractions are cut towards zero:
// -2.7 gives -2.
int clampToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

}  // namespace

// On a hit the reference points into v, so it must not outlive v or a change that removes the
// entry.
const Value& get(const Value& v, std::string_view key) {
    if (!v.is_object()) return nullValue();
    auto it = v.find(key);
    return it == v.end() ? nullValue() : *it;
}

const Value& get(const Value& v, std::size_t index) {
    return v.is_array() && index < v.size() ? v[index] : nullValue();
}

std::optional<std::string> asText(const Value& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return numberText(v);
    return std::nullopt;
}

std::optional<std::string> text(const Value& v, std::string_view key) {
    return asText(get(v, key));
}

std::string textOf(const Value& v, std::string_view key) {
    return text(v, key).value_or("");
}

int intOfText(std::string_view text) {
    std::string_view s = skipSpace(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        // Stops long runs of digits before n can overflow. The bound is one above INT_MAX because
        // "-2147483648" needs 2147483648 here, before the sign is applied; the clamps below settle
        // anything larger.
        if (n > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

double doubleOfText(std::string_view text) {
    std::string_view s = skipSpace(text);
    // from_chars accepts a leading "-" but no "+".
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    // Only plain decimal notation: from_chars in general format takes no hex, and inf/nan are refused.
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size() || !((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) return 0;
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    // from_chars gives no value out of range: the C library's reading tells overflow (±HUGE_VAL) from
    // underflow (0), in the C locale so that the decimal point is always ".".
    if (ec == std::errc::result_out_of_range)
        return strtod_l(std::string(s.data(), end).c_str(), nullptr, cLocale());
    // Text after the number is ignored, so "12.5kg" gives 12.5. A lone "." passes the check above
    // but is no number to from_chars, hence 0.
    return ec == std::errc() ? d : 0;
}

bool boolOfText(std::string_view text) {
    std::string_view s = skipSpace(text);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    while (!s.empty() && s[0] == '0') s.remove_prefix(1);
    if (s.empty()) return false;
    char c = s[0];
    // Looks at one character, after a sign and zeros: "-0042" is true for its 4, while "0.5" is
    // false because "." is what remains.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int intValue(const Value& v) {
    if (v.is_string()) return intOfText(v.get_ref<const std::string&>());
    // Going through double loses digits only beyond 2^53, where the result is clamped in either
    // case.
    if (v.is_number_integer())
        return v.is_number_unsigned() ? clampToInt(static_cast<double>(v.get<std::uint64_t>()))
                                      : clampToInt(static_cast<double>(v.get<std::int64_t>()));
    if (v.is_number_float()) return clampToInt(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return 0;
}

double doubleValue(const Value& v) {
    if (v.is_string()) return doubleOfText(v.get_ref<const std::string&>());
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return 0;
}

bool boolValue(const Value& v) {
    if (v.is_string()) return boolOfText(v.get_ref<const std::string&>());
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_boolean()) return v.get<bool>();
    return false;
}

// Booleans are handled here because asText counts them as having no text.
std::string stringValue(const Value& v) {
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    return asText(v).value_or(std::string());
}

std::optional<Value> parseJson(std::string_view bytes) {
    // The parser takes a NUL byte for the end of its input, so "1\0junk" would read as 1; a NUL
    // belongs nowhere in a JSON document.
    if (bytes.find('\0') != std::string_view::npos || nestsTooDeeply(bytes)) return std::nullopt;
    // The last two arguments mean no callback and no exceptions: malformed input comes back as a
    // discarded value.
    Value v = Value::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

std::optional<std::string> prettyJson(const Value& v) {
    if (holdsBinary(v)) return std::nullopt;
    // The strict handler makes dump throw on a string that is not valid UTF-8.
    try {
        return v.dump(2, ' ', false, Value::error_handler_t::strict);
    } catch (const Value::exception&) {
        return std::nullopt;
    }
}

}  // namespace kit
