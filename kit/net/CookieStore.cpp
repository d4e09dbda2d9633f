#include "kit/net/CookieStore.h"

#include "kit/base/Text.h"
#include "kit/net/CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

namespace kit {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A host or domain as cookies compare them: lower case, without the trailing dot that names the same
// host (www.example.com.); none for a name with an empty label, which names no host.
std::optional<std::string> canonicalHost(std::string_view name) {
    if (name.ends_with('.')) name.remove_suffix(1);
    if (name.empty() || name.front() == '.' || name.back() == '.' ||
        name.find("..") != std::string_view::npos)
        return std::nullopt;
    return asciiLowercase(name);
}

// A number as the resolver reads an address's part: decimal digits, or hexadecimal after "0x".
bool isNumber(std::string_view label) {
    if (label.starts_with("0x"))
        return std::ranges::all_of(label.substr(2),
                                   [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return !label.empty() && std::ranges::all_of(label, isDigit);
}

// An address rather than a name: an IPv6 address, or a last label that is a number (127.0.0.1, and
// also 1.127.0.0.1 or 0x7f.1, which no registered name can be). An address matches only itself.
bool isAddress(std::string_view host) {
    return host.find(':') != std::string_view::npos || isNumber(host.substr(host.rfind('.') + 1));
}

// Whether a cookie for domain goes to host, both canonical: the same, or a name below it.
bool domainMatches(const std::string& host, const std::string& domain) {
    return host == domain ||
           (host.size() > domain.size() && host.ends_with(domain) &&
            host[host.size() - domain.size() - 1] == '.' && !isAddress(host) && !isAddress(domain));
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

// Control characters other than tab: they would end or split the Cookie field a request sends back.
bool holdsControl(std::string_view text) {
    return std::ranges::any_of(text, [](char c) {
        auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7F;
    });
}

// One Set-Cookie field from host (canonical); none when it is malformed or names a domain the answer
// may not set.
std::optional<CookieStore::Cookie> parseCookie(const Url& url, const std::string& host,
                                               std::string_view field, double time) {
    CookieStore::Cookie cookie;
    auto semicolon = field.find(';');
    std::string_view pair = field.substr(0, semicolon);
    auto equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    cookie.name = trimWhitespaceAndNewlines(pair.substr(0, equals));
    cookie.value = trimWhitespaceAndNewlines(pair.substr(equals + 1));
    if (cookie.name.empty() || holdsControl(cookie.name) || holdsControl(cookie.value)) return std::nullopt;
    cookie.domain = host;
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
            auto domain = canonicalHost(value[0] == '.' ? std::string_view(value).substr(1) : value);
            if (!domain || !domainMatches(host, *domain)) return std::nullopt;
            if (isPublicSuffix(*domain)) {
                if (*domain != host) return std::nullopt;
                continue;  // host-only, as without the attribute
            }
            cookie.domain = std::move(*domain);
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
    auto host = canonicalHost(url.host());
    if (!host) return;
    double time = now();
    std::lock_guard lock(mutex_);
    for (const auto& [name, value] : answerHeaders) {
        if (!sameFieldName(name, "Set-Cookie")) continue;
        auto cookie = parseCookie(url, *host, value, time);
        if (!cookie) continue;
        std::erase_if(cookies_, [&](const Cookie& c) {
            return c.name == cookie->name && c.domain == cookie->domain && c.path == cookie->path;
        });
        if (cookie->expires >= 0) cookies_.push_back(std::move(*cookie));
    }
}

std::string CookieStore::cookieHeader(const Url& url) {
    auto host = canonicalHost(url.host());
    if (!host) return {};
    std::lock_guard lock(mutex_);
    dropExpired(now());
    std::vector<const Cookie*> matching;
    for (const auto& c : cookies_) {
        bool hostMatches = c.hostOnly ? *host == c.domain : domainMatches(*host, c.domain);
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
    auto name = canonicalHost(host);
    if (!name) return;
    std::lock_guard lock(mutex_);
    std::erase_if(cookies_, [&](const Cookie& c) {
        return domainMatches(c.domain, *name) || domainMatches(*name, c.domain);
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
