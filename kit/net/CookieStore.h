#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kit/base/Url.h"
#include "kit/net/HttpResponse.h"

namespace kit {

// The cookies of the program's HTTP traffic, kept in memory for the run. Safe from any thread.
class CookieStore {
  public:
    struct Cookie {
        std::string name, value;
        std::string domain;  // lower case, no leading or trailing dot
        std::string path;
        bool hostOnly = true;
        bool secure = false;
        double expires = 0;  // wall-clock seconds; 0 for a session cookie
    };

    // The store every request shares.
    static CookieStore& shared();

    // Takes the Set-Cookie fields of an answer from url.
    void setCookies(const Url& url, const HttpHeaders& answerHeaders);
    // The Cookie field for a request to url; empty when no cookie applies.
    std::string cookieHeader(const Url& url);
    // Every cookie that would go to host, and those of the hosts below it.
    void deleteCookiesForHost(std::string_view host);
    std::vector<Cookie> cookies();
    void removeAll();

  private:
    void dropExpired(double now);

    std::mutex mutex_;
    std::vector<Cookie> cookies_;
};

}  // namespace kit
