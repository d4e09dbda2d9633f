#pragma once

#include "kit/base/Value.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvex::demo {

// The query of a request target as the client wrote it (after "?", fragment dropped); empty when
// there is none. The servers read it raw, since words arrive escaped in GB 18030, not UTF-8.
std::string rawQuery(std::string_view target);

// key=value pairs, split at "&" and the first "="; nothing decoded.
std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view query);

// The first value of key, undecoded; none when the key is missing.
std::optional<std::string> queryValue(std::string_view query, std::string_view key);

// The query as a dictionary of values with their GB 18030 escapes removed (a value that does not
// decode stays as sent); a repeated key keeps its first value.
kit::Value decodedQuery(std::string_view query);

// The search word of "word=WORD&TAIL": the text after "word=" up to the "&v=" that opens the
// client query tail (or the end), undecoded, so a word holding "&" or "=" stays whole.
std::string searchWord(std::string_view query);

// %XX escapes of UTF-8 form fields removed ("+" as a space when plusIsSpace).
std::string percentDecoded(std::string_view text, bool plusIsSpace);

// Every byte but A-Z a-z 0-9 "-" "." "_" "~" as %XX (UTF-8 query values).
std::string percentEncoded(std::string_view text);

// "2026-12-17T04:54:08.123Z": UTC with milliseconds, for log lines.
std::string timestampText(std::chrono::system_clock::time_point time);

}  // namespace talvex::demo
