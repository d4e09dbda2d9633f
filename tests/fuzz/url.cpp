// Addresses from answers, pushes and settings: what parses is an http(s) address of allowed
// characters only, and its parts put together again parse to the same parts.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/base/Url.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Passes 0x21 to 0x7E, less the punctuation listed. A byte such as 0xC3 becomes 195 and fails the
// upper bound, so no part of a UTF-8 sequence gets through.
bool allowedInAddress(char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && std::string_view("\"<>\\^`{|} ").find(c) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = kit::Url::parse(text);
    if (!url) return 0;
    FUZZ_CHECK(url->text() == text);
    FUZZ_CHECK(url->scheme() == "http" || url->scheme() == "https");
    FUZZ_CHECK(url->port() >= 1 && url->port() <= 65535);
    FUZZ_CHECK(!url->host().empty());
    for (char c : url->host()) FUZZ_CHECK(!(c >= 'A' && c <= 'Z') && c != '@' && c != ':' && c != '/');
    FUZZ_CHECK(!url->path().empty() && url->path()[0] == '/');
    for (char c : text) FUZZ_CHECK(allowedInAddress(c));

    auto again = kit::Url::parse(url->text());
    FUZZ_CHECK(again.has_value() && *again == *url);
    // The port is written out even where the input left it to the scheme, so the rebuilt text may
    // differ from the input and only the parts are compared.
    std::string rebuilt =
        url->scheme() + "://" + url->host() + ":" + std::to_string(url->port()) + url->path();
    // An empty query adds no "?", so the rebuilt address must give an empty query again.
    if (!url->query().empty()) rebuilt += "?" + url->query();
    auto parts = kit::Url::parse(rebuilt);
    FUZZ_CHECK(parts.has_value());
    FUZZ_CHECK(parts->host() == url->host() && parts->port() == url->port() && parts->path() == url->path() &&
               parts->query() == url->query());
    return 0;
}
