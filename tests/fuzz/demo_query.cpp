// The demo server's reading of request targets and forms: queries split into what was written,
// escapes undo, and a search word comes back whole whatever it holds.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "QueryText.h"
#include "kit/base/Gb18030.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace talvex::demo;

    std::string query = rawQuery(text);
    FUZZ_CHECK(query.find('#') == std::string::npos);
    auto pairs = splitQuery(query);
    auto decoded = decodedQuery(query);
    FUZZ_CHECK(decoded.is_object());
    for (const auto& [key, value] : pairs) {
        FUZZ_CHECK(key.find('&') == std::string::npos && value.find('&') == std::string::npos);
        FUZZ_CHECK(key.find('=') == std::string::npos);
        FUZZ_CHECK(queryValue(query, key).has_value());
        FUZZ_CHECK(decoded.contains(kit::Gb18030::unescape(key).value_or(key)));
    }
    if (!pairs.empty()) FUZZ_CHECK(queryValue(query, pairs.front().first) == pairs.front().second);

    std::string encoded = percentEncoded(text);
    for (char c : encoded)
        FUZZ_CHECK(c == '%' || c == '-' || c == '.' || c == '_' || c == '~' || std::isalnum(c));
    FUZZ_CHECK(percentDecoded(encoded, false) == text);
    FUZZ_CHECK(percentDecoded(encoded, true) == text);

    // A word is everything up to the client's tail, "&" and "=" included.
    std::string tail = "&v=2.0&channel=0005";
    std::string word(text);
    FUZZ_CHECK(searchWord("word=" + word + tail) == word);
    FUZZ_CHECK(searchWord("a=1&word=" + word + tail) == word);
    return 0;
}
