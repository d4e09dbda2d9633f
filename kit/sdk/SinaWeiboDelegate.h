#pragma once

namespace kit {

class SinaWeibo;
struct Error;

// What a microblog client tells its owner, on the main thread. All optional.
class SinaWeiboDelegate {
  public:
    virtual ~SinaWeiboDelegate() = default;

    // A sign-in completed and filled the credentials, or logIn found valid ones.
    virtual void sinaweiboDidLogIn(SinaWeibo& /*sinaweibo*/) {}
    // The user left the sign-in page, or refused access on it (service code 21330).
    virtual void sinaweiboLogInDidCancel(SinaWeibo& /*sinaweibo*/) {}
    // Any other end of a sign-in without credentials; the code is the service's when it gave one.
    virtual void logInDidFailWithError(SinaWeibo& /*sinaweibo*/, const Error& /*error*/) {}
    // The service rejected the token of a request, or a request was asked for without valid
    // credentials (code 21315).
    virtual void accessTokenInvalidOrExpired(SinaWeibo& /*sinaweibo*/, const Error& /*error*/) {}
};

}  // namespace kit
