/*
 * Signs a user in to Sina Weibo over OAuth 2 and sends API requests with the token obtained. logIn
 * opens an authorize page, whose navigation comes back through authorizePageShouldLoad; the code
 * found there is traded for a token, which tokenAnswered checks and stores before telling the
 * delegate. page_ marks a sign-in whose page is open, and the page's callbacks report an outcome
 * only while it is set. requestWithURL needs credentials that have not expired, and finishRequest
 * picks the delegate that hears how a request ended. Network callbacks hold the client weakly, so
 * it may go while they are pending.
 */
#include "kit/sdk/SinaWeibo.h"

#include "kit/base/Date.h"
#include "kit/base/Error.h"
#include "kit/base/Settings.h"
#include "kit/base/Text.h"
#include "kit/base/Url.h"
#include "kit/net/CookieStore.h"
#include "kit/net/HttpClient.h"
#include "kit/net/JsonOperation.h"
#include "kit/net/MultipartFormData.h"
#include "kit/runtime/RunLoop.h"
#include "kit/sdk/SinaWeiboDelegate.h"
#include "kit/sdk/SinaWeiboRequestDelegate.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace kit {
namespace {

constexpr float kJpegQuality = 0.9f;
// Service error codes that finishRequest reports to the client's delegate as an invalid or expired
// token, not to the delegate of the request.
constexpr int kTokenRejections[] = {21314, 21315, 21316, 21317, 21327, 21332};

// Guards the factory in pageFactory(), which all instances share; hold it for every read or write
// of that reference.
std::mutex factoryMutex;

SinaWeiboAuthorizePage::Factory& pageFactory() {
    static SinaWeiboAuthorizePage::Factory factory;
    return factory;
}

// Each name=value pair of a query in order, the name decoded (a badly escaped one is no name).
template <typename Visit>
void forEachParameter(std::string_view query, Visit visit) {
    while (!query.empty()) {
        std::size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        // The test for npos is needed: npos + 1 wraps to 0, so substr would give the whole query
        // again and the loop would not end.
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        std::size_t equals = pair.find('=');
        auto name = percentDecoded(pair.substr(0, equals), PlusSign::Space);
        if (!name) continue;
        // visit returns true to stop the walk. The value is passed undecoded and splits at the
        // first '=': "a=b=c" gives name a with value "b=c", and a bare "a" gives an empty value.
        if (visit(*name, equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1)))
            return;
    }
}

// The first value named name, decoded; none when absent or badly escaped.
std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
    std::optional<std::string> value;
    forEachParameter(query, [&](const std::string& key, std::string_view raw) {
        if (key != name) return false;
        // The first match ends the search even when its value cannot be decoded, so a later
        // duplicate is not used in its place.
        value = percentDecoded(raw, PlusSign::Space);
        return true;
    });
    return value;
}

// Whether any parameter is named name, whatever its value.
bool hasParameter(std::string_view query, std::string_view name) {
    bool found = false;
    // The assignment is also the result: a match sets found and stops the walk, so no later name
    // can set it back to false.
    forEachParameter(query, [&](const std::string& key, std::string_view) { return found = key == name; });
    return found;
}

// A sign-in's state: 16 bytes from the system's cryptographic source, as hex.
std::optional<std::string> drawState() {
    std::array<unsigned char, 16> bytes{};
    // Without random bytes there is no state: logIn then fails the sign-in, as the zeros in the
    // array would be predictable.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) return std::nullopt;
    return lowerHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// What the token answer's values can be; longer ones are refused, as they are kept with the binding.
constexpr std::size_t kMaxTokenLength = 1024;
constexpr std::size_t kMaxUserIdLength = 64;

// A token goes into a header field: printable ASCII without spaces only.
bool isTokenText(const std::string& token) {
    // Where char is signed, bytes from 0x80 up are negative and fail c > ' '; where it is
    // unsigned, they fail c < 0x7f. Line breaks fail too, so a token cannot end its header field
    // early.
    return !token.empty() && token.size() <= kMaxTokenLength &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// The lifetime in an answer's "expires_in": none when present and not a number of seconds >= 0.
// Absent or 0 is "no expiry".
std::optional<double> lifetimeOf(const Value& answer) {
    const Value& value = get(answer, "expires_in");
    double seconds = 0;
    if (value.is_null()) return 0.0;
    if (value.is_number()) {
        seconds = value.get<double>();
    } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // At most 15 digits, so stod cannot go out of range and a double holds the number exactly.
        // "3600" passes; "-1", "1.5" and " 60" do not.
        bool digits = !text.empty() && text.size() < 16 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) return std::nullopt;
        seconds = std::stod(text);
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return seconds;
}

Error serviceError(const Value& answer) {
    return {intValue(get(answer, "error_code")), stringValue(get(answer, "error"))};
}

// The presence of the key decides, whatever its value: an answer with "error_code": 0 counts as an
// error too.
bool carriesServiceError(const std::optional<Value>& json) {
    return json && json->is_object() && json->contains("error_code");
}

// The service answers from under its API base: a redirect anywhere else is not followed (the
// redirecting answer is taken as the answer), so neither the token nor a form leaves it.
HttpRequest::RedirectHandler followsWithin(const std::string& apiBase) {
    return [base = Url::parse(apiBase)](const HttpRequest& next,
                                        const HttpResponse&) -> std::optional<HttpRequest> {
        const auto& to = next.url();
        // Scheme, host and port must match and the path must begin with the base's path. A base
        // that does not parse refuses every redirect. Paths are appended to apiBase_ as they are,
        // so it has to end in a slash, which also keeps this prefix test on a whole path segment.
        if (!base || !to || to->scheme() != base->scheme() || to->host() != base->host() ||
            to->port() != base->port() || !to->path().starts_with(base->path()))
            return std::nullopt;
        return next;
    };
}

}  // namespace

// Instances must be owned by a shared_ptr: the page and the network callbacks reach the client
// through weak_from_this(), which is empty otherwise, and their answers would be lost.
SinaWeibo::SinaWeibo(std::string appKey, std::string appSecret, std::string appRedirectURI,
                     std::weak_ptr<SinaWeiboDelegate> delegate)
    : appKey_(std::move(appKey)),
      appSecret_(std::move(appSecret)),
      appRedirectURI_(std::move(appRedirectURI)),
      apiBase_(Settings::current().weiboApi()),
      delegate_(std::move(delegate)) {}

SinaWeibo::~SinaWeibo() {
    if (page_) page_->hide();
}

void SinaWeibo::setAuthorizePageFactory(SinaWeiboAuthorizePage::Factory factory) {
    std::lock_guard lock(factoryMutex);
    pageFactory() = std::move(factory);
}

// Does not look at whether the date has passed; hasValidCredentials adds that. A token without
// expiry still needs a date here, which is why tokenAnswered stores kDistantFuture for it.
bool SinaWeibo::isLoggedIn() const {
    return !userID_.empty() && !accessToken_.empty() && expirationDate_.has_value();
}

bool SinaWeibo::hasValidCredentials() const {
    return isLoggedIn() && *expirationDate_ > Date::now();
}

void SinaWeibo::clearCredentials() {
    userID_.clear();
    accessToken_.clear();
    expirationDate_.reset();
}

// With valid credentials the delegate is called before this returns. Otherwise the old credentials
// and the API host's cookies go first, so that a web session kept in them does not carry over into
// the new sign-in.
void SinaWeibo::logIn() {
    if (hasValidCredentials()) {
        if (auto delegate = this->delegate()) delegate->sinaweiboDidLogIn(*this);
        return;
    }
    clearCredentials();
    if (auto api = Url::parse(apiBase_)) CookieStore::shared().deleteCookiesForHost(api->host());
    if (page_) return;  // the page already shows
    auto state = drawState();
    SinaWeiboAuthorizePage::Factory factory;
    {
        std::lock_guard lock(factoryMutex);
        // Copied so that the factory runs without the lock; one that called
        // setAuthorizePageFactory would otherwise deadlock on the mutex.
        factory = pageFactory();
    }
    if (!state || !factory) return signInFailed({ErrorCode::kUnknown, "the sign-in page cannot open"});
    page_ = factory(weak_from_this());
    if (!page_) return signInFailed({ErrorCode::kUnknown, "the sign-in page cannot open"});
    // Set before the page is shown, since takeAuthorizeAnswer compares the answer's state with it.
    state_ = *state;
    HttpRequest request(apiBase_ + "oauth2/authorize?" +
                        HttpClient::formEncode({{"client_id", appKey_},
                                                {"redirect_uri", appRedirectURI_},
                                                {"response_type", "code"},
                                                {"display", "mobile"},
                                                {"state", state_}}));
    request.setTimeoutInterval(kRequestTimeout);
    page_->show(std::move(request));
}

// Returns whether the page may load the address. The query is left out of the comparison with the
// registered redirect, because the service appends its answer there.
bool SinaWeibo::authorizePageShouldLoad(const HttpRequest& request) {
    if (!request.url()) return true;
    const Url& url = *request.url();
    auto registered = Url::parse(appRedirectURI_);
    bool toRedirect = registered && url.scheme() == registered->scheme() &&
                      url.host() == registered->host() && url.port() == registered->port() &&
                      url.path() == registered->path();
    // The page never loads the answer itself, not even one that comes after the sign-in has ended;
    // and a code handed to any other address would reach whoever owns it.
    if (toRedirect) {
        if (page_) takeAuthorizeAnswer(url.query());
        return false;
    }
    if (hasParameter(url.query(), "code")) {
        if (page_) signInFailed({kRedirectMismatch, "redirect_uri_mismatch"});
        return false;
    }
    return true;
}

void SinaWeibo::authorizePageDidCancel() {
    // A cancel that arrives after the sign-in has ended finds no page_ and is not reported a
    // second time.
    if (page_) signInCancelled();
}

void SinaWeibo::takeAuthorizeAnswer(const std::string& query) {
    auto errorCode = queryValue(query, "error_code");
    auto error = queryValue(query, "error");
    if (errorCode || error) {
        // error_code arrives as query text. Where it is absent or reads as 0, the failure carries
        // kUnknown, with the text of "error" if there is one.
        int code = errorCode ? intValue(Value(*errorCode)) : 0;
        if (code == kAccessDenied || error == "access_denied") return signInCancelled();
        return signInFailed({code ? code : ErrorCode::kUnknown, error.value_or("sign-in failed")});
    }
    // A missing state is an empty optional, which equals no string, so it fails like a wrong one.
    if (queryValue(query, "state") != state_) return signInFailed({kRedirectMismatch, "state mismatch"});
    auto code = queryValue(query, "code");
    if (!code || code->empty()) return signInFailed({ErrorCode::kBadServerResponse, "no code"});
    // Ends the page's part before the exchange starts: the state cannot be used again, and
    // whatever the page still reports is ignored. The code is a decoded copy and does not depend
    // on the page.
    endSignIn();
    exchangeCode(*code);
}

void SinaWeibo::exchangeCode(const std::string& code) {
    HttpClient client(apiBase_);
    HttpRequest request = client.requestWithMethod("POST", apiBase_ + "oauth2/access_token",
                                                   {{"client_id", appKey_},
                                                    {"client_secret", appSecret_},
                                                    {"grant_type", "authorization_code"},
                                                    {"code", code},
                                                    {"redirect_uri", appRedirectURI_}});
    request.setTimeoutInterval(kRequestTimeout);
    request.setRedirectHandler(followsWithin(apiBase_));
    std::weak_ptr<SinaWeibo> weak = weak_from_this();
    auto operation = std::make_shared<JsonOperation>(
        std::move(request),
        [weak](const HttpResponse&, const std::optional<Value>& json) {
            if (auto self = weak.lock()) self->tokenAnswered(json.value_or(Value()));
        },
        [weak](const std::optional<HttpResponse>&, const Error& error, const std::optional<Value>& json) {
            auto self = weak.lock();
            if (!self) return;
            // A failed HTTP exchange may still carry the service's own error. That one is
            // preferred, so that a denied access ends as a cancel and not as a transport failure.
            if (carriesServiceError(json)) return self->tokenAnswered(*json);
            self->signInFailed(error);
        });
    operation->start();
}

// Both outcomes of the exchange can end here. Every required value is checked before the first is
// stored, so a refused answer leaves no half-set credentials.
void SinaWeibo::tokenAnswered(const Value& answer) {
    if (carriesServiceError(answer)) {
        Error error = serviceError(answer);
        if (error.code == kAccessDenied) return signInCancelled();
        return signInFailed(error);
    }
    const Value& token = get(answer, "access_token");
    auto uid = text(answer, "uid");
    auto lifetime = lifetimeOf(answer);
    if (!token.is_string() || !isTokenText(token.get<std::string>()) || !uid || uid->empty() ||
        uid->size() > kMaxUserIdLength || !lifetime)
        return signInFailed({ErrorCode::kBadServerResponse, "the token answer is incomplete"});
    accessToken_ = token.get<std::string>();
    userID_ = *uid;
    // A lifetime of 3600 expires an hour from now; 0 means no expiry, and very long lifetimes are
    // capped at kDistantFuture.
    expirationDate_ = *lifetime == 0 ? kDistantFuture : std::min(Date::now() + *lifetime, kDistantFuture);
    // The refresh token is optional: an absent or unusable one is stored as none and the sign-in
    // still succeeds.
    const Value& refresh = get(answer, "refresh_token");
    refreshToken_ = refresh.is_string() && isTokenText(refresh.get<std::string>())
                        ? std::optional(refresh.get<std::string>())
                        : std::nullopt;
    if (auto delegate = this->delegate()) delegate->sinaweiboDidLogIn(*this);
}

void SinaWeibo::endSignIn() {
    state_.clear();
    // page_ is emptied before hide() runs, so a cancel reported from within hide() finds no
    // sign-in to end.
    if (auto page = std::exchange(page_, nullptr)) page->hide();
}

void SinaWeibo::signInFailed(const Error& error) {
    // Comes before the delegate call, so that a delegate that calls logIn again at once can open a
    // new page.
    endSignIn();
    if (auto delegate = this->delegate()) delegate->logInDidFailWithError(*this, error);
}

void SinaWeibo::signInCancelled() {
    endSignIn();
    if (auto delegate = this->delegate()) delegate->sinaweiboLogInDidCancel(*this);
}

// Returns the started request, or null without valid credentials. Texts go into the address, a
// form body or, beside pictures, a multipart body, depending on the method and the parameters.
std::shared_ptr<SinaWeiboRequest> SinaWeibo::requestWithURL(
    const std::string& path, const SinaWeiboParams& params, const std::string& httpMethod,
    std::weak_ptr<SinaWeiboRequestDelegate> delegate) {
    if (!hasValidCredentials()) {
        std::weak_ptr<SinaWeibo> weak = weak_from_this();
        // Posted, so the delegates hear of the failure on a later turn, after the caller has
        // received null. The request's delegate is told even if the client has gone by then.
        RunLoop::main().post([weak, delegate] {
            const Error error{kTokenExpired, "expired_token"};
            if (auto self = weak.lock())
                if (auto clientDelegate = self->delegate())
                    clientDelegate->accessTokenInvalidOrExpired(*self, error);
            if (auto requestDelegate = delegate.lock()) requestDelegate->didFailWithError(nullptr, error);
        });
        return nullptr;
    }
    // The request object gets the address without a query: "a.json?x=1" becomes "a.json" under the
    // API base. The address actually sent keeps it.
    auto request = std::make_shared<SinaWeiboRequest>(apiBase_ + path.substr(0, path.find('?')), httpMethod,
                                                      params, std::move(delegate));
    HttpClient::Parameters texts;
    MultipartFormData form;
    bool hasPicture = false;
    // Texts are gathered in both shapes, since only the end of the loop tells whether a picture
    // makes the body multipart.
    for (const auto& [name, value] : params) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            texts.emplace_back(name, *text);
            form.addField(name, *text);
        } else if (const auto* encoded = std::get_if<EncodedPicture>(&value)) {
            hasPicture = true;
            // These four bytes open every PNG file. Other encoded bytes are labelled JPEG without
            // a look at their content.
            if (encoded->bytes.starts_with("\x89PNG"))
                form.addFile(name, "file.png", "image/png", encoded->bytes);
            else
                form.addFile(name, "file.jpg", "image/jpeg", encoded->bytes);
        } else if (const auto& image = std::get<std::shared_ptr<const Image>>(value)) {
            // Reached for a non-null image only; a null one is left out and does not by itself
            // make the body multipart.
            hasPicture = true;
            if (auto jpeg = image->jpegData(kJpegQuality))
                form.addFile(name, "file.jpg", "image/jpeg", *jpeg);
        }
    }
    std::string address = apiBase_ + path;
    std::string query = HttpClient::formEncode(texts);
    bool post = httpMethod == "POST";
    // A path may bring its own query: "a.json?x=1" with a text y=2 is sent as "a.json?x=1&y=2".
    if (!post && !query.empty()) address += (address.find('?') == std::string::npos ? "?" : "&") + query;
    HttpRequest http(address);
    http.setMethod(httpMethod);
    if (post && hasPicture) {
        form.applyTo(http);
    } else if (post) {
        http.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
        http.setBody(query);
    }
    http.setValue("OAuth2 " + accessToken_, "Authorization");
    http.setTimeoutInterval(kRequestTimeout);
    http.setRedirectHandler(followsWithin(apiBase_));

    std::weak_ptr<SinaWeibo> weak = weak_from_this();
    // The callbacks share ownership of the request, so the pointer its delegate receives is valid
    // during the call.
    auto operation = std::make_shared<JsonOperation>(
        std::move(http),
        [weak, request](const HttpResponse&, const std::optional<Value>& json) {
            finishRequest(weak, request, json, std::nullopt);
        },
        [weak, request](const std::optional<HttpResponse>&, const Error& error,
                        const std::optional<Value>& json) { finishRequest(weak, request, json, error); });
    operation->start();
    return request;
}

// A service error wins over both a transport error and a success, as it says more about the cause.
// The client is needed only for token rejections, so other outcomes reach the request's delegate
// even after the client has gone.
void SinaWeibo::finishRequest(const std::weak_ptr<SinaWeibo>& weak,
                              const std::shared_ptr<SinaWeiboRequest>& request,
                              const std::optional<Value>& json, const std::optional<Error>& transportError) {
    auto delegate = request->delegate();
    if (carriesServiceError(json)) {
        Error error = serviceError(*json);
        if (std::ranges::find(kTokenRejections, error.code) != std::end(kTokenRejections)) {
            if (auto self = weak.lock())
                if (auto clientDelegate = self->delegate())
                    clientDelegate->accessTokenInvalidOrExpired(*self, error);
            return;
        }
        if (delegate) delegate->didFailWithError(request.get(), error);
    } else if (transportError) {
        if (delegate) delegate->didFailWithError(request.get(), *transportError);
    } else if (json) {
        if (delegate) delegate->didFinishLoadingWithResult(request.get(), *json);
    } else if (delegate) {
        // The exchange succeeded but gave no JSON; this is reported as a failure, so the delegate
        // is not left waiting.
        delegate->didFailWithError(request.get(), {ErrorCode::kBadServerResponse, "empty answer"});
    }
}

}  // namespace kit
