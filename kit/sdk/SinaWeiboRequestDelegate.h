#pragma once

#include "kit/base/Value.h"

namespace kit {

class SinaWeiboRequest;
struct Error;

// What an open-API request tells its delegate, on the main thread. All optional.
class SinaWeiboRequestDelegate {
  public:
    virtual ~SinaWeiboRequestDelegate() = default;

    // The parsed answer.
    virtual void didFinishLoadingWithResult(SinaWeiboRequest* /*request*/, const Value& /*result*/) {}
    // A transfer error, or a service error other than a token rejection (the code is the answer's
    // "error_code"). request is null for a request that was never sent.
    virtual void didFailWithError(SinaWeiboRequest* /*request*/, const Error& /*error*/) {}
};

}  // namespace kit
