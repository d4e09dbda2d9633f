/*
 * Expands a format string in one pass: plain characters are copied, and each known directive takes
 * the next argument in order and appends its text to the same output. The argument's own kind, not
 * the directive, decides how it is read, so a mismatched pair is converted instead of
 * reinterpreting memory. The helpers before formatArgs do those conversions, and numbers are
 * written with std::to_chars, which ignores the locale.
 */
#include "kit/base/Format.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kit {
namespace {

constexpr int kMaxPrecision = 100;

// Without a precision, to_chars writes the shortest text that reads back as the same number; 32
// characters hold any 64-bit integer or float.
template <typename T>
void appendNumber(std::string& out, T n) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    if (ec == std::errc()) out.append(buf, end);
}

void appendFixed(std::string& out, double d, int precision) {
    // The largest double has 309 digits before the point; with a sign, the point and the decimals
    // that makes 311 + precision characters, and the buffer has 316 + precision.
    std::string buf(std::numeric_limits<double>::max_exponent10 + precision + 8, '\0');
    auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed, precision);
    if (ec == std::errc()) out.append(buf.data(), end);
}

// Casting a double outside the target's range is undefined, so such values are clamped first. NaN
// needs its own test because it fails both comparisons. -2^63 itself fits, hence < on that side
// and >= on the other.
std::int64_t truncated(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 0x1p63) return INT64_MAX;
    if (d < -0x1p63) return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

// The argument as a signed integer, for "%d" and "%i".
std::int64_t signedOf(const FormatArg& arg) {
    switch (arg.kind()) {
        case FormatArg::Kind::Text:
            return intOfText(arg.text());
        case FormatArg::Kind::Json:
            return intValue(arg.json());
        case FormatArg::Kind::Signed:
            return arg.signedValue();
        case FormatArg::Kind::Unsigned:
            // Values above INT64_MAX wrap to negative: 2^64 - 1 becomes -1.
            return static_cast<std::int64_t>(arg.unsignedValue());
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double:
            return truncated(arg.doubleValue());
        case FormatArg::Kind::Missing:
            break;
    }
    return 0;
}

// The argument as a floating-point number, for "%f".
double doubleOf(const FormatArg& arg) {
    switch (arg.kind()) {
        case FormatArg::Kind::Text:
            return doubleOfText(arg.text());
        case FormatArg::Kind::Json:
            return doubleValue(arg.json());
        case FormatArg::Kind::Signed:
            return static_cast<double>(arg.signedValue());
        case FormatArg::Kind::Unsigned:
            return static_cast<double>(arg.unsignedValue());
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double:
            return arg.doubleValue();
        case FormatArg::Kind::Missing:
            break;
    }
    return 0;
}

// "%u": an unsigned number; a negative one wraps as the platform's unsigned int (or long) would.
void appendUnsigned(std::string& out, const FormatArg& arg, bool longModifier) {
    // Handled before signedOf, which would turn values above INT64_MAX negative.
    if (arg.kind() == FormatArg::Kind::Unsigned) return appendNumber(out, arg.unsignedValue());
    std::int64_t n = signedOf(arg);
    if (n >= 0) return appendNumber(out, static_cast<std::uint64_t>(n));
    // -1 prints 4294967295 for "%u" but 18446744073709551615 for "%lu". A number below INT32_MIN
    // is printed at 64-bit width even without a modifier.
    if (!longModifier && n >= INT32_MIN) return appendNumber(out, static_cast<std::uint32_t>(n));
    appendNumber(out, static_cast<std::uint64_t>(n));
}

// "%@": what the platform prints for an object: text as it is, numbers as their shortest text.
void appendObject(std::string& out, const FormatArg& arg) {
    switch (arg.kind()) {
        case FormatArg::Kind::Text:
            out += arg.text();
            break;
        case FormatArg::Kind::Json:
            out += stringValue(arg.json());
            break;
        case FormatArg::Kind::Signed:
            appendNumber(out, arg.signedValue());
            break;
        case FormatArg::Kind::Unsigned:
            appendNumber(out, arg.unsignedValue());
            break;
        case FormatArg::Kind::Float: {
            double d = arg.doubleValue();
            // Whole numbers go through an integer because the shortest form may be an exponent:
            // 1e10f prints 10000000000, not 1e+10. Others are narrowed back to float, so 0.1f
            // prints 0.1 and not the digits of its widened double. Infinity and NaN fail this test
            // and take the second branch.
            if (d == std::floor(d) && std::fabs(d) < 1e15)
                appendNumber(out, static_cast<std::int64_t>(d));
            else
                appendNumber(out, static_cast<float>(d));
            break;
        }
        case FormatArg::Kind::Double:
            out += stringValue(Value(arg.doubleValue()));
            break;
        case FormatArg::Kind::Missing:
            break;
    }
}

bool isLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'q' || c == 'z' || c == 'j' || c == 't';
}

}  // namespace

std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(fmt.size() + 16 * args.size());
    std::size_t nextArg = 0;
    // Past the end of the list this yields a Missing argument, which each directive prints as
    // nothing.
    auto takeArg = [&]() -> FormatArg {
        return nextArg < args.size() ? args[nextArg++] : (++nextArg, FormatArg());
    };

    // Each pass leaves i on the last character it consumed, and the loop's ++i steps past it.
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        std::size_t start = i++;
        // -1 means no precision was written, while "%.f" gives 0. The cap is applied at every
        // digit, so a long run of digits cannot overflow the int.
        int precision = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            precision = 0;
            for (++i; i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9'; ++i)
                precision = std::min(precision * 10 + (fmt[i] - '0'), kMaxPrecision);
        }
        bool longModifier = false;
        // Only "%u" looks at longModifier, and h does not set it.
        for (; i < fmt.size() && isLengthModifier(fmt[i]); ++i) longModifier |= fmt[i] != 'h';
        char conversion = i < fmt.size() ? fmt[i] : '\0';
        switch (conversion) {
            case '%':
                out += '%';
                break;
            case '@':
                appendObject(out, takeArg());
                break;
            case 'd':
            case 'i': {
                FormatArg arg = takeArg();
                // The check is needed because signedOf returns 0 for a missing argument, which
                // would print as a number.
                if (arg.kind() != FormatArg::Kind::Missing) appendNumber(out, signedOf(arg));
                break;
            }
            case 'u': {
                FormatArg arg = takeArg();
                if (arg.kind() != FormatArg::Kind::Missing) appendUnsigned(out, arg, longModifier);
                break;
            }
            case 'f': {
                FormatArg arg = takeArg();
                if (arg.kind() != FormatArg::Kind::Missing)
                    appendFixed(out, doubleOf(arg), precision < 0 ? 6 : precision);
                break;
            }
            // Flags and widths end up here: "%5d" copies "%5", then "d" follows as plain text, and
            // no argument is taken.
            default:
                // Not a directive this program uses: keep the text as it stands.
                out.append(fmt.substr(start, i - start + (conversion ? 1 : 0)));
                // Covers both a format that ends inside a directive and a real NUL character
                // there; stepping back lets the loop copy that NUL as ordinary text.
                if (!conversion) --i;
                break;
        }
    }
    return out;
}

}  // namespace kit
