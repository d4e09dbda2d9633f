#include "kit/net/CookieStore.h"

#include "kit/base/Text.h"
#include "kit/net/CurlLibrary.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

namespace kit {

namespace {

bool isAddressLiteral(const std::string& host) {
    in6_addr address;
    std::string bare = host.size() > 1 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
    return inet_pton(AF_INET, bare.c_str(), &address) == 1 ||
           inet_pton(AF_INET6, bare.c_str(), &address) == 1;
}

// An address's host matches only itself: 0.0.1 is no parent of 127.0.0.1.
bool domainMatches(const std::string& host, const std::string& domain) {
    return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == '.' && !isAddressLiteral(host));
}

// The list of suffixes under which anyone may register a name (com, co.uk, github.io): the newest of
// the library's own and the system's copy. Never freed: read from any thread until the process ends.
const psl_ctx_t* publicSuffixes() {
    static const psl_ctx_t* list = [] {
        const CurlLibrary* library = CurlLibrary::get();
        return library ? library->psl_latest(nullptr) : nullptr;
    }();
    return list;
}

// A cookie for a public suffix would go to every site below it. Such a Domain attribute is honoured
// only as the answering host's own name, which makes a host-only cookie; without the list, only then.
bool isPublicSuffix(const std::string& domain) {
    const psl_ctx_t* list = publicSuffixes();
    return !list || CurlLibrary::get()->psl_is_public_suffix(list, domain.c_str());
}

bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (!requestPath.starts_with(cookiePath)) return false;
    return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
           requestPath[cookiePath.size()] == '/';
}

std::string defaultPath(const std::string& requestPath) {
    auto slash = requestPath.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : requestPath.substr(0, slash);
}

double now() {
    return double(std::time(nullptr));
}

// One Set-Cookie field; none when it is malformed or names a domain the answer may not set.
std::optional<CookieStore::Cookie> parseCookie(const Url& url, std::string_view field, double time) {
    CookieStore::Cookie cookie;
    auto semicolon = field.find(';');
    std::string_view pair = field.substr(0, semicolon);
    auto equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    cookie.name = trimWhitespaceAndNewlines(pair.substr(0, equals));
    cookie.value = trimWhitespaceAndNewlines(pair.substr(equals + 1));
    if (cookie.name.empty()) return std::nullopt;
    cookie.domain = url.host();
    cookie.path = defaultPath(url.path());
    bool hasMaxAge = false;
    while (semicolon != std::string_view::npos) {
        field.remove_prefix(semicolon + 1);
        semicolon = field.find(';');
        std::string_view attribute = field.substr(0, semicolon);
        auto eq = attribute.find('=');
        std::string name = asciiLowercase(trimWhitespaceAndNewlines(attribute.substr(0, eq)));
        std::string value =
            eq == std::string_view::npos ? "" : trimWhitespaceAndNewlines(attribute.substr(eq + 1));
        if (name == "domain" && !value.empty()) {
            std::string domain = asciiLowercase(value[0] == '.' ? value.substr(1) : value);
            if (!domainMatches(url.host(), domain)) return std::nullopt;
            if (isPublicSuffix(domain)) {
                if (domain != url.host()) return std::nullopt;
                continue;  // host-only, as without the attribute
            }
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (name == "path" && value.starts_with('/')) {
            cookie.path = value;
        } else if (name == "secure") {
            cookie.secure = true;
        } else if (name == "max-age") {
            long long seconds = 0;
            if (std::from_chars(value.data(), value.data() + value.size(), seconds).ec != std::errc())
                continue;
            hasMaxAge = true;
            cookie.expires = seconds <= 0 ? -1 : time + double(seconds);
        } else if (name == "expires" && !hasMaxAge) {
            const CurlLibrary* library = CurlLibrary::get();
            std::time_t when = library ? library->curl_getdate(value.c_str(), nullptr) : -1;
            if (when != -1) cookie.expires = when <= time ? -1 : double(when);
        }
    }
    return cookie;
}

}  // namespace

CookieStore& CookieStore::shared() {
    static CookieStore store;
    return store;
}

void CookieStore::setCookies(const Url& url, const HttpHeaders& answerHeaders) {
    double time = now();
    std::lock_guard lock(mutex_);
    for (const auto& [name, value] : answerHeaders) {
        if (!sameFieldName(name, "Set-Cookie")) continue;
        auto cookie = parseCookie(url, value, time);
        if (!cookie) continue;
        std::erase_if(cookies_, [&](const Cookie& c) {
            return c.name == cookie->name && c.domain == cookie->domain && c.path == cookie->path;
        });
        if (cookie->expires >= 0) cookies_.push_back(std::move(*cookie));
    }
}

std::string CookieStore::cookieHeader(const Url& url) {
    std::lock_guard lock(mutex_);
    dropExpired(now());
    std::vector<const Cookie*> matching;
    for (const auto& c : cookies_) {
        bool hostMatches = c.hostOnly ? url.host() == c.domain : domainMatches(url.host(), c.domain);
        if (hostMatches && pathMatches(url.path(), c.path) && (!c.secure || url.scheme() == "https")) {
            matching.push_back(&c);
        }
    }
    // Longer paths first, as servers expect.
    std::ranges::stable_sort(matching, std::greater<>(), [](const Cookie* c) { return c->path.size(); });
    std::string header;
    for (const auto* c : matching) {
        if (!header.empty()) header += "; ";
        header += c->name + '=' + c->value;
    }
    return header;
}

void CookieStore::deleteCookiesForHost(std::string_view host) {
    std::string name = asciiLowercase(std::string(host));
    std::lock_guard lock(mutex_);
    std::erase_if(cookies_, [&](const Cookie& c) {
        return domainMatches(c.domain, name) || domainMatches(name, c.domain);
    });
}

std::vector<CookieStore::Cookie> CookieStore::cookies() {
    std::lock_guard lock(mutex_);
    dropExpired(now());
    return cookies_;
}

void CookieStore::removeAll() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

void CookieStore::dropExpired(double time) {
    std::erase_if(cookies_, [&](const Cookie& c) { return c.expires > 0 && c.expires <= time; });
}

}  // namespace kit
