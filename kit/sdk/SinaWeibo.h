#pragma once

#include "kit/base/Value.h"
#include "kit/sdk/SinaWeiboAuthorizePage.h"
#include "kit/sdk/SinaWeiboRequest.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class SinaWeiboDelegate;
class SinaWeiboRequestDelegate;
struct Error;

// A client of the microblog open API for one application (key, secret, registered redirect
// address): its credentials, the OAuth 2 authorisation-code sign-in through the program's in-app
// page, and requests below the settings' "weiboApi" with the token in the "Authorization: OAuth2"
// header. Main thread only; every callback arrives on the main run loop.
class SinaWeibo : public SinaWeiboAuthorizePageDelegate, public std::enable_shared_from_this<SinaWeibo> {
  public:
    // Service codes the client reports as token rejections; 21315 also stands for "no valid
    // credentials" when a request is asked for without them.
    static constexpr int kTokenExpired = 21315;
    // The user refused access on the sign-in page.
    static constexpr int kAccessDenied = 21330;
    // The sign-in's answer came back with a wrong state or to another address.
    static constexpr int kRedirectMismatch = 21322;
    // Seconds a request may go without traffic.
    static constexpr double kRequestTimeout = 30;
    // The expiry of credentials the service granted without a lifetime: 4001-01-01 00:00:00 UTC.
    static constexpr double kDistantFuture = 64092211200;

    SinaWeibo(std::string appKey, std::string appSecret, std::string appRedirectURI,
              std::weak_ptr<SinaWeiboDelegate> delegate);
    ~SinaWeibo() override;

    // The program's sign-in page; logIn without one fails.
    static void setAuthorizePageFactory(SinaWeiboAuthorizePage::Factory factory);

    const std::string& userID() const { return userID_; }
    void setUserID(std::string userID) { userID_ = std::move(userID); }
    const std::string& accessToken() const { return accessToken_; }
    void setAccessToken(std::string accessToken) { accessToken_ = std::move(accessToken); }
    // Wall-clock seconds (kit::Date); none when unknown.
    const std::optional<double>& expirationDate() const { return expirationDate_; }
    void setExpirationDate(std::optional<double> date) { expirationDate_ = date; }
    const std::optional<std::string>& refreshToken() const { return refreshToken_; }
    void setRefreshToken(std::optional<std::string> token) { refreshToken_ = std::move(token); }

    std::shared_ptr<SinaWeiboDelegate> delegate() const { return delegate_.lock(); }

    // User id, token and expiry are all present; the expiry is not compared with the clock.
    bool isLoggedIn() const;
    // Valid credentials: sinaweiboDidLogIn at once. Otherwise the credentials and the cookies of
    // the API's host are cleared and the sign-in page opens.
    void logIn();

    // A request for path below the API's base address; params go into the query for GET, as a
    // form for POST, as a multipart form when one is a picture. Without valid credentials nothing
    // is sent and none returned: a later main-loop step reports accessTokenInvalidOrExpired (21315)
    // and the request delegate's failure without a request.
    std::shared_ptr<SinaWeiboRequest> requestWithURL(const std::string& path, const SinaWeiboParams& params,
                                                     const std::string& httpMethod,
                                                     std::weak_ptr<SinaWeiboRequestDelegate> delegate);

    // The sign-in page's reports.
    bool authorizePageShouldLoad(const HttpRequest& request) override;
    void authorizePageDidCancel() override;

  private:
    bool hasValidCredentials() const;
    void clearCredentials();
    void takeAuthorizeAnswer(const std::string& query);
    void exchangeCode(const std::string& code);
    void tokenAnswered(const Value& answer);
    void endSignIn();
    void signInFailed(const Error& error);
    void signInCancelled();
    static void finishRequest(const std::weak_ptr<SinaWeibo>& weak,
                              const std::shared_ptr<SinaWeiboRequest>& request,
                              const std::optional<Value>& json, const std::optional<Error>& transportError);

    std::string appKey_, appSecret_, appRedirectURI_;
    std::string apiBase_;  // ends in "/"
    std::weak_ptr<SinaWeiboDelegate> delegate_;
    std::string userID_, accessToken_;
    std::optional<double> expirationDate_;
    std::optional<std::string> refreshToken_;
    // The sign-in under way: its page and the state its answer must carry.
    std::shared_ptr<SinaWeiboAuthorizePage> page_;
    std::string state_;
};

}  // namespace kit
