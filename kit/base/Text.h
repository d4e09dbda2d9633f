#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Decodes the UTF-8 character at pos and moves pos past it; none (pos unchanged) when the bytes
// there are not a well-formed character (overlong forms, surrogates and values past U+10FFFF
// included) or pos is at the end.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos);

// Whether every byte of text belongs to a well-formed UTF-8 character.
bool isValidUtf8(std::string_view text);

// The text with A-Z made lower case; every other byte kept.
std::string asciiLowercase(std::string_view text);

// Bytes as lower-case hexadecimal, two digits a byte.
std::string lowerHex(std::string_view bytes);

// Length in UTF-16 code units, as character counters count: characters beyond the Basic
// Multilingual Plane count twice; a byte that is not valid UTF-8 counts as one unit.
std::size_t utf16Length(std::string_view utf8);

// The text without white space and line breaks at either end, by the Unicode sets (space
// separators such as U+00A0 and U+3000, tab, line feed to carriage return, U+0085, U+2028, U+2029).
std::string trimWhitespaceAndNewlines(std::string_view utf8);

}  // namespace kit
