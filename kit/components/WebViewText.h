#pragma once

#include <string>
#include <string_view>

namespace kit {

// The text a reader sees of an HTML page, plainly: tags dropped (with the contents of script, style,
// title and template elements and comments), block elements and line breaks ending a line, runs of
// white space made one space, character references decoded, lines trimmed and empty lines left out.
// Bytes that are not UTF-8 become U+FFFD.
std::string plainTextOfPage(std::string_view html);

}  // namespace kit
