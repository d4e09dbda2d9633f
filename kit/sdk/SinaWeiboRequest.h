#pragma once

#include "kit/graphics/Image.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kit {

class SinaWeiboRequestDelegate;

// A picture's encoded bytes (JPEG or PNG), sent as they are.
struct EncodedPicture {
    std::string bytes;
};

// A parameter of an open-API request: text, a picture sent as a JPEG file part, or encoded bytes sent
// unchanged.
using SinaWeiboParam = std::variant<std::string, std::shared_ptr<const Image>, EncodedPicture>;
using SinaWeiboParams = std::vector<std::pair<std::string, SinaWeiboParam>>;

// One open-API request of a SinaWeibo client, as its delegate sees it.
class SinaWeiboRequest {
  public:
    SinaWeiboRequest(std::string url, std::string httpMethod, SinaWeiboParams params,
                     std::weak_ptr<SinaWeiboRequestDelegate> delegate)
        : url_(std::move(url)),
          httpMethod_(std::move(httpMethod)),
          params_(std::move(params)),
          delegate_(std::move(delegate)) {}

    // The API's base address and the path, without any query: its end tells requests apart.
    const std::string& url() const { return url_; }
    const std::string& httpMethod() const { return httpMethod_; }
    const SinaWeiboParams& params() const { return params_; }
    std::shared_ptr<SinaWeiboRequestDelegate> delegate() const { return delegate_.lock(); }

  private:
    std::string url_;
    std::string httpMethod_;
    SinaWeiboParams params_;
    std::weak_ptr<SinaWeiboRequestDelegate> delegate_;
};

}  // namespace kit
