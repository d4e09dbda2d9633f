/*
 * Decodes, measures and trims UTF-8 one character at a time, and has two plain byte conversions
 * besides. The validity check, the UTF-16 count and the trim all step through the text with
 * decodeUtf8. As it leaves the position alone on failure, a loop around it must stop or move on
 * one byte itself, or it would never end.
 */
#include "kit/base/Text.h"

namespace kit {
namespace {

bool isWhitespaceOrNewline(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) return static_cast<char32_t>(text[pos++]);
    std::size_t length;
    char32_t c, min;
    // C0 and C1 are left out because they could only begin overlong forms of characters below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - pos < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each following byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
        c = (c << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    pos += length;
    return c;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!decodeUtf8(text, pos)) return false;
    return true;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        auto c = decodeUtf8(utf8, pos);
        if (!c) ++pos;
        units += c && *c > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::string trimWhitespaceAndNewlines(std::string_view utf8) {
    std::size_t begin = 0, end = 0;
    bool seenContent = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t start = pos;
        auto c = decodeUtf8(utf8, pos);
        if (!c) ++pos;
        if (c && isWhitespaceOrNewline(*c)) continue;
        if (!seenContent) begin = start, seenContent = true;
        // Moves only past content, so inner white space stays; a malformed byte counts as content.
        end = pos;
    }
    return std::string(utf8.substr(begin, end - begin));
}

std::string lowerHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, so that bytes from 0x80 up do not give a negative index.
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::string asciiLowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace kit
