#pragma once

#include "kit/base/Value.h"

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace talvex::demo {

// The application registered with the microblog service: its key, secret and redirect address.
struct WeiboApp {
    std::string key;
    std::string secret;
    std::string redirectUrl;
};

// A stand-in for the microblog open API below one path prefix: the OAuth 2 authorisation-code
// steps ("oauth2/authorize" answers at once, as if the user had signed in and agreed, with a
// redirect to the registered address only), the token exchange, and "users/show.json",
// "statuses/upload.json" and "friendships/create.json", each of which checks the access token.
// Errors come as the service sends them: {"error", "error_code", "request"}. Safe from any thread.
class WeiboStandIn {
  public:
    static constexpr const char* kUserId = "2873619405";
    static constexpr const char* kUserName = "壁纸控小薇";
    static constexpr const char* kOfficialId = "5100000001";
    static constexpr const char* kOfficialName = "Talvex壁纸";

    // prefix: the path of the API base, "/weibo/".
    WeiboStandIn(std::string prefix, WeiboApp app);

    // Answers a request whose path lies below the prefix; false when it is none of the stand-in's.
    bool handle(const httplib::Request& request, httplib::Response& response);

    // Every token issued so far counts as expired from now on.
    void expireTokens();

  private:
    using Clock = std::chrono::system_clock;
    struct Grant {
        std::string redirectUrl;
        Clock::time_point expiry;
    };

    void authorize(const httplib::Request& request, httplib::Response& response);
    void exchangeCode(const httplib::Request& request, httplib::Response& response);
    // The user id of a valid token; otherwise the error answer is given and none returned.
    std::optional<std::string> checkToken(const httplib::Request& request, httplib::Response& response,
                                          const std::string& api);
    void showUser(const httplib::Request& request, httplib::Response& response, const std::string& api);
    void upload(const httplib::Request& request, httplib::Response& response, const std::string& api);
    void follow(const httplib::Request& request, httplib::Response& response, const std::string& api);

    std::string prefix_;
    WeiboApp app_;
    std::mutex mutex_;
    std::map<std::string, Grant> codes_;
    std::map<std::string, Clock::time_point> tokens_;
    std::set<std::string> posted_;
    bool following_ = false;
    long long nextStatusId_ = 4100000000000001;
};

}  // namespace talvex::demo
