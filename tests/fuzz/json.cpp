// JSON answers and the lenient value helpers: reading never throws, what reads writes back equal,
// and the helpers agree with one another on whatever shape a value has.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/base/Value.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

void checkHelpers(const kit::Value& v, int depth) {
    auto text = kit::asText(v);
    FUZZ_CHECK(text.has_value() == (v.is_string() || v.is_number()));
    FUZZ_CHECK(kit::stringValue(v) == (v.is_boolean() ? (v.get<bool>() ? "1" : "0") : text.value_or("")));
    if (v.is_string()) FUZZ_CHECK(*text == v.get<std::string>());
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        auto n = v.get<std::int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX) FUZZ_CHECK(kit::intValue(v) == n);
        FUZZ_CHECK(kit::boolValue(v) == (n != 0));
    }
    // A number read as text reads back as the same number.
    if (v.is_number() && !v.is_number_float())
        FUZZ_CHECK(kit::intValue(kit::Value(*text)) == kit::intValue(v));
    kit::doubleValue(v);
    if (depth == 0 || !v.is_structured()) return;
    std::size_t index = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++index) {
        if (v.is_object()) {
            FUZZ_CHECK(kit::get(v, it.key()) == it.value());
            FUZZ_CHECK(kit::text(v, it.key()) == kit::asText(it.value()));
        } else {
            FUZZ_CHECK(kit::get(v, index) == *it);
        }
        checkHelpers(*it, depth - 1);
    }
    FUZZ_CHECK(kit::get(v, index).is_null());
}

void checkNumbersOfText(std::string_view text) {
    int n = kit::intOfText(text);
    FUZZ_CHECK(kit::intOfText(std::to_string(n)) == n);
    double d = kit::doubleOfText(text);
    FUZZ_CHECK(!std::isnan(d));
    if (std::isfinite(d)) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
        FUZZ_CHECK(ec == std::errc());
        FUZZ_CHECK(kit::doubleOfText(std::string_view(buf, end - buf)) == d);
    }
    kit::boolOfText(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkNumbersOfText(bytes);
    auto value = kit::parseJson(bytes);
    if (!value) return 0;
    checkHelpers(*value, 8);
    // What was read is UTF-8 without binary data, so it always writes.
    auto pretty = kit::prettyJson(*value);
    FUZZ_CHECK(pretty.has_value());
    auto again = kit::parseJson(*pretty);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
    return 0;
}
