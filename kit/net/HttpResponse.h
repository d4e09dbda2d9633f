#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// Header fields in the order they came; names compare without regard to case.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Whether two header field names are the same, ignoring case.
bool sameFieldName(std::string_view a, std::string_view b);

// The last value of a header field, none when absent.
std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

// The status line and header fields of one answer.
class HttpResponse {
  public:
    HttpResponse(std::string url, int statusCode, HttpHeaders headers);

    const std::string& url() const { return url_; }
    int statusCode() const { return statusCode_; }
    const HttpHeaders& headers() const { return headers_; }
    std::optional<std::string> value(std::string_view field) const { return headerValue(headers_, field); }

    // The content type without its parameters, lower-cased; empty when none was sent.
    std::string mimeType() const;
    // Content-Length when the server sent a valid one.
    std::optional<std::int64_t> expectedContentLength() const;
    bool isSuccess() const { return statusCode_ >= 200 && statusCode_ <= 299; }

  private:
    std::string url_;
    int statusCode_;
    HttpHeaders headers_;
};

}  // namespace kit
