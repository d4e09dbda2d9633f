/*
 * Answers a small set of Weibo's OAuth and REST calls from memory. A client passes through
 * authorize for a code, trades it in exchangeCode for a token, and sends that token with the other
 * calls, each of which goes through checkToken first. Codes, tokens, posted texts and the follow
 * flag are shared between requests and touched under mutex_. Each handler writes its own response,
 * errors included, so handle only reports whether the request was one of its own.
 */
#include "WeiboStandIn.h"

#include "QueryText.h"
#include "kit/base/Text.h"
#include "kit/graphics/ImageCodec.h"

#include <ctime>
#include <random>

namespace talvex::demo {

namespace {

constexpr auto kCodeLifetime = std::chrono::minutes(10);
constexpr long long kTokenLifetime = 157679999;  // seconds, as the service grants
constexpr std::size_t kLongestStatus = 140;      // UTF-16 code units

// Looks in multipart parts first, then in query and form parameters, so handlers need not care how
// a value was sent. None means missing; an empty value is still a value.
std::optional<std::string> field(const httplib::Request& request, const std::string& name) {
    if (request.has_file(name)) return request.get_file_value(name).content;
    if (request.has_param(name)) return request.get_param_value(name);
    return std::nullopt;
}

std::string randomHex(std::size_t bytes) {
    static const char* digits = "0123456789abcdef";
    std::random_device device;
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned value = device() & 0xFF;
        out += {digits[value >> 4], digits[value & 15]};
    }
    return out;
}

// Compares secrets in a time that does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b) {
    // Unequal lengths count as a difference from the start, and the loop still runs over all of a,
    // with zeros standing for what b lacks.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= (unsigned char)(a[i] ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

void answer(httplib::Response& response, int status, const kit::Value& body) {
    response.status = status;
    // Replies can echo client text such as a status, so bytes that are not UTF-8 are replaced
    // rather than making dump throw.
    response.set_content(body.dump(-1, ' ', false, kit::Value::error_handler_t::replace),
                         "application/json;charset=UTF-8");
}

void fail(httplib::Response& response, int status, int code, const std::string& error,
          const std::string& api) {
    answer(response, status, {{"error", error}, {"error_code", code}, {"request", api}});
}

// The error text goes into the page as it is; callers pass fixed words.
void errorPage(httplib::Response& response, int code, const std::string& error) {
    response.status = 400;
    response.set_content(
        "<html><head><meta charset=\"utf-8\"><title>授权失败</title></head><body><h1>授权失败</h1>"
        "<p>error: " +
            error + "</p><p>error_code: " + std::to_string(code) + "</p></body></html>",
        "text/html;charset=UTF-8");
}

kit::Value user(const std::string& id, const std::string& name) {
    // The id must be a decimal number, since stoll throws on anything else. It is sent both as a
    // number and as text.
    return {{"id", std::stoll(id)}, {"idstr", id}, {"screen_name", name}, {"name", name}};
}

std::string serviceTime() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S +0000 %Y", &utc);
    return text;
}

}  // namespace

WeiboStandIn::WeiboStandIn(std::string prefix, WeiboApp app)
    : prefix_(std::move(prefix)), app_(std::move(app)) {}

bool WeiboStandIn::handle(const httplib::Request& request, httplib::Response& response) {
    if (!request.path.starts_with(prefix_)) return false;
    const std::string sub = request.path.substr(prefix_.size());
    const bool get = request.method == "GET", post = request.method == "POST";
    const std::string api = "/2/" + sub;
    if (sub == "oauth2/authorize" && get) {
        authorize(request, response);
    } else if (sub == "oauth2/access_token" && post) {
        exchangeCode(request, response);
    } else if (sub == "users/show.json" && get) {
        showUser(request, response, api);
    } else if (sub == "statuses/upload.json" && post) {
        upload(request, response, api);
    } else if (sub == "friendships/create.json" && post) {
        follow(request, response, api);
    } else if (sub == "users/show.json" || sub == "statuses/upload.json" ||
               sub == "friendships/create.json") {
        // A known API path with the wrong method gets a 405 here; anything else, the oauth2 paths
        // included, is returned to the caller as not handled.
        fail(response, 405, 10021, "HTTP method is not suported for this request!", api);
    } else {
        return false;
    }
    return true;
}

void WeiboStandIn::expireTokens() {
    std::lock_guard lock(mutex_);
    // Back-dating instead of erasing makes checkToken answer expired_token; an erased token would
    // be reported as invalid_access_token.
    for (auto& [token, expiry] : tokens_) expiry = Clock::now() - std::chrono::seconds(1);
}

void WeiboStandIn::authorize(const httplib::Request& request, httplib::Response& response) {
    const auto clientId = field(request, "client_id");
    const auto redirect = field(request, "redirect_uri");
    // Only the registered application, and only back to its registered address: anything else
    // would hand the code to whoever named the address.
    if (app_.key.empty() || !clientId || *clientId != app_.key)
        return errorPage(response, 21324, "invalid_client");
    if (!redirect || *redirect != app_.redirectUrl)
        return errorPage(response, 21322, "redirect_uri_mismatch");
    // A missing response_type counts as "code".
    if (field(request, "response_type").value_or("code") != "code") {
        return errorPage(response, 21323, "unsupported_response_type");
    }
    const std::string code = randomHex(16);
    {
        std::lock_guard lock(mutex_);
        // The address is kept with the code, because exchangeCode must be given the same one.
        codes_[code] = {*redirect, Clock::now() + kCodeLifetime};
    }
    // A registered address that already has a query is continued with "&": "?a=1" becomes
    // "?a=1&code=...".
    std::string location =
        *redirect + (redirect->find('?') == std::string::npos ? "?" : "&") + "code=" + code;
    // The state goes back encoded, so an "&" or "=" inside it stays part of the one value.
    if (auto state = field(request, "state")) location += "&state=" + percentEncoded(*state);
    response.status = 302;
    response.set_header("Location", location);
    response.set_content("<html><body>正在跳转...</body></html>", "text/html;charset=UTF-8");
}

void WeiboStandIn::exchangeCode(const httplib::Request& request, httplib::Response& response) {
    const std::string api = "/oauth2/access_token";
    const auto clientId = field(request, "client_id"), secret = field(request, "client_secret");
    const auto grantType = field(request, "grant_type"), code = field(request, "code");
    const auto redirect = field(request, "redirect_uri");
    if (!clientId || !secret || !grantType || !code || !redirect) {
        return fail(response, 400, 21323, "invalid_request", api);
    }
    // With no key configured every exchange is refused.
    if (app_.key.empty() || *clientId != app_.key || !sameSecret(*secret, app_.secret)) {
        return fail(response, 401, 21324, "invalid_client", api);
    }
    if (*grantType != "authorization_code") return fail(response, 400, 21328, "unsupported_grant_type", api);

    // Held from the lookup until the code is erased, so two requests with one code cannot both get
    // a token.
    std::lock_guard lock(mutex_);
    auto it = codes_.find(*code);
    if (it == codes_.end() || it->second.expiry < Clock::now())
        return fail(response, 400, 21325, "invalid_grant", api);
    // A wrong address does not use up the code; it stays valid until it expires.
    if (it->second.redirectUrl != *redirect) return fail(response, 400, 21322, "redirect_uri_mismatch", api);
    codes_.erase(it);  // a code is good for one exchange
    const std::string token = "2.00" + randomHex(16);
    tokens_[token] = Clock::now() + std::chrono::seconds(kTokenLifetime);
    answer(response, 200,
           {{"access_token", token},
            {"remind_in", std::to_string(kTokenLifetime)},
            {"expires_in", kTokenLifetime},
            {"uid", kUserId}});
}

// Returns the user's id for a live token. On none the error response is already written, so
// callers just return.
std::optional<std::string> WeiboStandIn::checkToken(const httplib::Request& request,
                                                    httplib::Response& response, const std::string& api) {
    auto token = field(request, "access_token");
    const std::string header = request.get_header_value("Authorization");
    // The header counts only when no access_token field was sent; 7 is the length of "OAuth2 "
    // with its space. An empty field is refused without a look at the header.
    if (!token && header.starts_with("OAuth2 ")) token = header.substr(7);
    if (!token || token->empty()) {
        fail(response, 401, 21301, "auth faild!", api);
        return std::nullopt;
    }
    // Taken only for the lookup and released on return; upload and follow lock again for their own
    // changes.
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(*token);
    if (it == tokens_.end()) {
        fail(response, 401, 21332, "invalid_access_token", api);
        return std::nullopt;
    }
    if (it->second < Clock::now()) {
        fail(response, 401, 21327, "expired_token", api);
        return std::nullopt;
    }
    return std::string(kUserId);
}

void WeiboStandIn::showUser(const httplib::Request& request, httplib::Response& response,
                            const std::string& api) {
    if (!checkToken(request, response, api)) return;
    const auto uid = field(request, "uid"), name = field(request, "screen_name");
    if (!uid && !name)
        return fail(response, 400, 10016, "Miss required parameter (uid) , see doc for more info.", api);
    // A missing optional equals no value, so uid and name are compared without a check. Either one
    // matching is enough, and the own account is tried first.
    if (uid == kUserId || name == kUserName) return answer(response, 200, user(kUserId, kUserName));
    if (uid == kOfficialId || name == kOfficialName)
        return answer(response, 200, user(kOfficialId, kOfficialName));
    fail(response, 400, 20003, "User does not exists!", api);
}

void WeiboStandIn::upload(const httplib::Request& request, httplib::Response& response,
                          const std::string& api) {
    if (!checkToken(request, response, api)) return;
    const auto status = field(request, "status");
    if (!status || status->empty()) {
        return fail(response, 400, 10016, "Miss required parameter (status) , see doc for more info.", api);
    }
    // The picture must come as a multipart file; a plain parameter named pic does not count.
    if (!request.has_file("pic") || request.get_file_value("pic").content.empty()) {
        return fail(response, 400, 10016, "Miss required parameter (pic) , see doc for more info.", api);
    }
    // Counted in UTF-16 units: a common Chinese character is 1, an emoji outside the basic plane
    // 2, so 70 such emoji fill the limit.
    if (kit::utf16Length(*status) > kLongestStatus) {
        return fail(response, 400, 20012, "Text too long, please input text less than 140 characters!", api);
    }
    // Decoded only to prove that it is a picture; the result is dropped. This runs before the
    // lock, so a slow decode does not hold up other requests.
    if (!kit::decodeImage(request.get_file_value("pic").content)) {
        return fail(response, 400, 20005, "Unsupported image type, only suport JPG, GIF, PNG!", api);
    }
    std::lock_guard lock(mutex_);
    // The text is remembered only once all other checks have passed, so a refused post can be
    // corrected and sent again with the same text. Repeats are judged by text alone, whatever the
    // picture.
    if (!posted_.insert(*status).second) return fail(response, 400, 20019, "Repeat content!", api);
    const long long id = nextStatusId_++;
    answer(response, 200,
           {{"created_at", serviceTime()},
            {"id", id},
            {"idstr", std::to_string(id)},
            {"text", *status},
            {"user", user(kUserId, kUserName)}});
}

void WeiboStandIn::follow(const httplib::Request& request, httplib::Response& response,
                          const std::string& api) {
    if (!checkToken(request, response, api)) return;
    const auto uid = field(request, "uid"), name = field(request, "screen_name");
    if (!uid && !name)
        return fail(response, 400, 10016, "Miss required parameter (uid) , see doc for more info.", api);
    // Refused only when neither field names the official account; one match is enough.
    if (uid != kOfficialId && name != kOfficialName)
        return fail(response, 400, 20003, "User does not exists!", api);
    std::lock_guard lock(mutex_);
    // One flag is enough, since every token stands for the same user. Nothing here clears it, so a
    // second follow gets this error.
    if (following_) return fail(response, 400, 20506, "Already followed", api);
    following_ = true;
    answer(response, 200, user(kOfficialId, kOfficialName));
}

}  // namespace talvex::demo
