#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/net/HttpOperation.h"

namespace kit {

// Builds requests against a base address.
class HttpClient {
  public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    explicit HttpClient(std::string baseAddress, std::shared_ptr<Transport> transport = Transport::shared());

    const std::string& baseAddress() const { return base_; }

    // A request for path: an absolute address given as path is used unchanged, anything else
    // follows the base address. GET puts the parameters into the query; POST sends them as a form
    // ("application/x-www-form-urlencoded; charset=utf-8").
    HttpRequest requestWithMethod(const std::string& method, const std::string& path,
                                  const Parameters& parameters = {}) const;

    // A plain operation for the request on this client's transport, not yet started.
    std::shared_ptr<HttpOperation> operationWithRequest(HttpRequest request, HttpOperation::Success success,
                                                        HttpOperation::Failure failure) const;

    // Builds, makes and starts a plain operation.
    std::shared_ptr<HttpOperation> getPath(const std::string& path, const Parameters& parameters,
                                           HttpOperation::Success success,
                                           HttpOperation::Failure failure) const;
    std::shared_ptr<HttpOperation> postPath(const std::string& path, const Parameters& parameters,
                                            HttpOperation::Success success,
                                            HttpOperation::Failure failure) const;

    // Parameters as "key=value&...", each part percent-escaped except A-Z a-z 0-9 - . _ ~.
    static std::string formEncode(const Parameters& parameters);

  private:
    std::shared_ptr<HttpOperation> startOperation(const std::string& method, const std::string& path,
                                                  const Parameters& parameters,
                                                  HttpOperation::Success success,
                                                  HttpOperation::Failure failure) const;

    std::string base_;
    std::shared_ptr<Transport> transport_;
};

}  // namespace kit
