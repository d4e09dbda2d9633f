#pragma once

#include <optional>
#include <set>
#include <string>

#include "kit/base/Value.h"
#include "kit/net/HttpOperation.h"

namespace kit {

// A request whose answer is JSON. Success needs a 2xx status and, when the body is not empty, an
// accepted content type and a body that parses; an empty body or a single space succeeds with no
// value. The body is parsed off the main thread.
class JsonOperation : public HttpOperation {
  public:
    using Success = std::function<void(const HttpResponse& response, const std::optional<Value>& json)>;
    using Failure = std::function<void(const std::optional<HttpResponse>& response, const Error& error,
                                       const std::optional<Value>& json)>;

    JsonOperation(HttpRequest request, Success success, Failure failure,
                  std::shared_ptr<Transport> transport = Transport::shared());

    // The content types every JSON operation of the process accepts: application/json, text/json
    // and text/javascript, and what callers add (adding one twice changes nothing). Any thread.
    static void addAcceptableContentType(const std::string& mimeType);
    static std::set<std::string> acceptableContentTypes();

  protected:
    std::function<void()> conclude(const std::optional<HttpResponse>& response,
                                   const std::optional<Error>& error) override;

  private:
    Success jsonSuccess_;
    Failure jsonFailure_;
};

}  // namespace kit
