#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// An absolute http or https address, checked: a host, an optional port, only characters that may
// stand in a URL and well-formed %XX escapes (no spaces, controls or non-ASCII characters).
class Url {
  public:
    static std::optional<Url> parse(std::string_view text);

    const std::string& text() const { return text_; }      // the address as given
    const std::string& scheme() const { return scheme_; }  // "http" or "https"
    const std::string& host() const { return host_; }      // lower-cased
    int port() const { return port_; }                     // 80 or 443 when the address names none
    const std::string& path() const { return path_; }      // "/" when the address has none
    const std::string& query() const { return query_; }    // after "?", without it; fragment dropped

    bool operator==(const Url&) const = default;

  private:
    Url() = default;

    std::string text_, scheme_, host_, path_, query_;
    int port_ = 0;
};

// What a "+" of a query stands for: itself, or a space as in a form's fields.
enum class PlusSign { Kept, Space };
// A piece of a query with its %XX escapes decoded; none for a broken escape.
std::optional<std::string> percentDecoded(std::string_view text, PlusSign plus);

}  // namespace kit
