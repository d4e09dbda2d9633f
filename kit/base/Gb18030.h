#pragma once

#include <optional>
#include <string>
#include <string_view>

// Percent escaping with the GB 18030 encoding, as the servers read addresses and as category
// names and day titles arrive. Each function gives no value when the text cannot be converted:
// invalid UTF-8, a character outside the Basic Multilingual Plane (emoji), a malformed escape or
// bytes that are not GB 18030. Thread-safe.
namespace kit::Gb18030 {

// Escapes a whole address: characters that may stand in a URL stay, the reserved ones (":", "/",
// "?", "#", "&", "=", ...) included; controls, space, '"', "%", "<", ">", "[", "\", "]", "^", "`",
// "{", "|", "}" and every non-ASCII character become upper-case %XX of their GB 18030 bytes.
std::optional<std::string> escapeAddress(std::string_view utf8);

// Escapes a value for a query: everything but A-Z a-z 0-9 "-" "." "_" "~" becomes %XX.
std::optional<std::string> escapeComponent(std::string_view utf8);

// Replaces each run of %XX escapes by the characters its bytes encode in GB 18030 (result UTF-8);
// other characters stay as they are.
std::optional<std::string> unescape(std::string_view text);

}  // namespace kit::Gb18030
