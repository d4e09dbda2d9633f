// The text of a web page: UTF-8 whatever the bytes, lines trimmed and never empty, white space
// runs made one, and no more text than the page could spell out. Slow pages show up as time-outs.
#include <cstdint>
#include <string_view>

#include "kit/base/Text.h"
#include "kit/components/WebViewText.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view html(reinterpret_cast<const char*>(data), size);
    std::string text = kit::plainTextOfPage(html);
    FUZZ_CHECK(kit::isValidUtf8(text));
    // A byte becomes at most a replacement character (three bytes); a reference spells less than it takes.
    FUZZ_CHECK(text.size() <= 3 * size);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        FUZZ_CHECK(!line.empty());
        FUZZ_CHECK(kit::trimWhitespaceAndNewlines(line) == line);
        FUZZ_CHECK(line.find("  ") == std::string_view::npos);
        FUZZ_CHECK(line.find_first_of("\t\r\f") == std::string_view::npos);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
        FUZZ_CHECK(!rest.empty());
    }
    return 0;
}
