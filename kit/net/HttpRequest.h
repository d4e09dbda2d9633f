#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kit/base/Url.h"
#include "kit/net/HttpResponse.h"

namespace kit {

// One HTTP request. It always ignores local and remote cache data: nothing is answered from a
// cache, and the request asks every cache on the way not to answer either.
class HttpRequest {
  public:
    static constexpr double kDefaultTimeout = 60;
    static constexpr int kMaxRedirects = 10;

    // Asked on the main loop before each redirect with the request that would follow and the answer
    // that redirects; the request to send instead, or none to take the redirecting answer as final.
    using RedirectHandler =
        std::function<std::optional<HttpRequest>(const HttpRequest&, const HttpResponse&)>;

    // An address that does not parse is kept as text: such a request is never sent.
    explicit HttpRequest(std::string_view address);
    explicit HttpRequest(Url url);

    const std::optional<Url>& url() const { return url_; }
    // The address as given.
    const std::string& address() const { return address_; }

    const std::string& method() const { return method_; }
    void setMethod(std::string method) { method_ = std::move(method); }

    const HttpHeaders& headers() const { return headers_; }
    std::optional<std::string> value(std::string_view field) const { return headerValue(headers_, field); }
    // Sets a header field, replacing any of that name.
    void setValue(std::string value, std::string_view field);

    const std::string& body() const { return body_; }
    void setBody(std::string body) { body_ = std::move(body); }

    // Seconds without any traffic after which the request fails with a time-out.
    double timeoutInterval() const { return timeout_; }
    void setTimeoutInterval(double seconds) { timeout_ = seconds; }

    // Without a handler redirects are followed, up to kMaxRedirects. A redirect to another origin
    // (scheme, host, port) drops the Authorization fields, and one that would resend a body there
    // fails the request instead.
    const RedirectHandler& redirectHandler() const { return redirectHandler_; }
    void setRedirectHandler(RedirectHandler handler) { redirectHandler_ = std::move(handler); }

  private:
    std::string address_;
    std::optional<Url> url_;
    std::string method_ = "GET";
    HttpHeaders headers_;
    std::string body_;
    double timeout_ = kDefaultTimeout;
    RedirectHandler redirectHandler_;
};

}  // namespace kit
