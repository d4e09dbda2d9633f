// GB 18030 escaping of addresses and query values: escapes are plain ASCII that stays in an
// address, and unescaping an escape gives the text back.
#include <cstdint>
#include <string_view>

#include "kit/base/Gb18030.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    kit::Gb18030::unescape(text);

    auto component = kit::Gb18030::escapeComponent(text);
    auto address = kit::Gb18030::escapeAddress(text);
    // Both fail for the same texts: those that GB 18030 cannot carry.
    FUZZ_CHECK(component.has_value() == address.has_value());
    if (!component) return 0;
    for (std::size_t i = 0; i < component->size(); ++i) {
        char c = (*component)[i];
        if (c == '%') {
            FUZZ_CHECK(i + 2 < component->size() && isUpperHex((*component)[i + 1]) &&
                       isUpperHex((*component)[i + 2]));
            i += 2;
        } else {
            FUZZ_CHECK(isUnreserved(c));
        }
    }
    for (char c : *address) {
        auto u = static_cast<unsigned char>(c);
        FUZZ_CHECK(u > 0x20 && u < 0x7F &&
                   std::string_view("\"<>[\\]^`{|} ").find(c) == std::string_view::npos);
    }
    auto back = kit::Gb18030::unescape(*component);
    FUZZ_CHECK(back.has_value() && *back == text);
    // An address keeps its own "%" escaped, so it comes back whole as well.
    auto addressBack = kit::Gb18030::unescape(*address);
    FUZZ_CHECK(addressBack.has_value() && *addressBack == text);
    return 0;
}
