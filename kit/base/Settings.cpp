/*
 * Turns a JSON document into a checked settings object and keeps one process-wide current copy
 * behind a mutex. A table pairs each text key with its setter and the form its value must have;
 * fromValue walks that table, then handles the scheme list, and stops at the first problem. load
 * reads, parses, checks and only then publishes, so a failure at any step leaves the current copy
 * as it was.
 */
#include "kit/base/Settings.h"

#include "kit/base/ReadFile.h"
#include "kit/base/Url.h"

#include <algorithm>
#include <mutex>

namespace kit {
namespace {

// 1,048,576 bytes; the message in load states this limit in words, so change the two together.
constexpr std::size_t kMaxFileSize = 1 << 20;
// A picture's identifier is appended to the download prefix.
constexpr std::string_view kDownloadSuffix = "download.php?id=";

// Held for the whole copy in current and setCurrent, so a reader cannot see a half-assigned
// object.
std::mutex settingsMutex;

// Built on first use, with the constructor's defaults, so the order in which static objects of
// other files are initialised does not matter. Use the reference only while holding settingsMutex.
Settings& shared() {
    static Settings settings;
    return settings;
}

// A new enumerator needs its own case in problem, because the return after the switch there
// accepts the value.
enum class Check {
    Text,
    Channel,
    Address,
    BaseAddress,
    Site,
    DownloadPrefix,
    WechatAppId,
    WeiboAppKey,
    WeiboAppSecret,
    BindingPassphrase
};

// The member function pointer lets a single loop fill every text field. The name serves both as
// the JSON key and as the label in error messages.
struct Key {
    const char* name;
    void (Settings::*set)(std::string);
    Check check;
};

// Every text key a settings file must hold, with what its value must be.
const Key kKeys[] = {
    {"contentServer", &Settings::setContentServer, Check::BaseAddress},
    {"searchServer", &Settings::setSearchServer, Check::BaseAddress},
    {"pingServer", &Settings::setPingServer, Check::BaseAddress},
    {"downloadPrefix", &Settings::setDownloadPrefix, Check::DownloadPrefix},
    {"webSite", &Settings::setWebSite, Check::Site},
    {"weiboApi", &Settings::setWeiboApi, Check::BaseAddress},
    {"weiboRedirectUrl", &Settings::setWeiboRedirectUrl, Check::Address},
    {"wechatAppId", &Settings::setWechatAppId, Check::WechatAppId},
    {"weiboAppKey", &Settings::setWeiboAppKey, Check::WeiboAppKey},
    {"weiboAppSecret", &Settings::setWeiboAppSecret, Check::WeiboAppSecret},
    {"bindingPassphrase", &Settings::setBindingPassphrase, Check::BindingPassphrase},
    {"appStoreUrl", &Settings::setAppStoreUrl, Check::Address},
    {"sisterAppUrl", &Settings::setSisterAppUrl, Check::Text},
    {"sisterAppStoreUrl", &Settings::setSisterAppStoreUrl, Check::Address},
    {"channel", &Settings::setChannel, Check::Channel},
};

// True when text is exactly length characters, each one that allowed accepts.
bool isOfForm(std::string_view text, std::size_t length, bool (*allowed)(char)) {
    return text.size() == length && std::all_of(text.begin(), text.end(), allowed);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLowerHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool isPassphraseCharacter(char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
}

// Why the value does not pass its check; empty when it does.
std::string problem(const std::string& value, Check check) {
    switch (check) {
        case Check::Text:
            return "";
        case Check::Channel:
            return value.empty() ? "must not be empty" : "";
        case Check::Address:
            return Url::parse(value) ? "" : "must be an http(s) address";
        case Check::BaseAddress:
            return Url::parse(value) && value.back() == '/' ? ""
                                                            : "must be an http(s) address ending in \"/\"";
        case Check::DownloadPrefix:
            if (!Url::parse(value)) return "must be an http(s) address";
            // The suffix has to come last, so that appending the identifier 42 gives
            // "download.php?id=42".
            return value.ends_with(kDownloadSuffix) ? ""
                                                    : "must end in \"" + std::string(kDownloadSuffix) + "\"";
        case Check::Site:
            return Url::parse(value) && value.back() != '/'
                       ? ""
                       : "must be an http(s) address without a final \"/\"";
        case Check::WechatAppId:
            return Settings::isWechatAppId(value)
                       ? ""
                       : "must be \"wx\" followed by 16 lower-case hexadecimal digits";
        // A key of the wrong form would only fail later at the server; an empty or short passphrase
        // would seal every stored binding under a key anyone can work out.
        case Check::WeiboAppKey:
            return isOfForm(value, 10, isDigit) ? "" : "must be 10 decimal digits";
        case Check::WeiboAppSecret:
            return isOfForm(value, 32, isLowerHexDigit) ? "" : "must be 32 lower-case hexadecimal digits";
        case Check::BindingPassphrase:
            return isOfForm(value, 31, isPassphraseCharacter)
                       ? ""
                       : "must be 31 characters, each a lower-case letter or \"_\"";
    }
    return "";
}

Error invalid(std::string reason) {
    return Error{.description = std::move(reason)};
}

}  // namespace

// These defaults do not go through problem. The four members left out stay empty and would fail
// their checks, so a default object is not one that fromValue could return.
Settings::Settings()
    : contentServer_("http://127.0.0.1:8765/"),
      searchServer_("http://127.0.0.1:8765/"),
      pingServer_("http://127.0.0.1:8765/"),
      downloadPrefix_("http://127.0.0.1:8765/download.php?id="),
      webSite_("http://127.0.0.1:8765"),
      weiboApi_("http://127.0.0.1:8765/weibo/"),
      weiboRedirectUrl_("http://127.0.0.1:8765/weibo/callback"),
      appStoreUrl_("http://127.0.0.1:8765/store/talvex"),
      sisterAppUrl_("pravik://"),
      sisterAppStoreUrl_("http://127.0.0.1:8765/store/pravik"),
      channel_("0005"),
      installedSchemes_{"weixin", "weixinapi", "sinaweibo"} {}

// The length test comes first, which makes begin() + 2 valid: 2 characters of prefix and 16 digits
// give 18.
bool Settings::isWechatAppId(std::string_view text) {
    return text.size() == 18 && text.starts_with("wx") &&
           std::all_of(text.begin() + 2, text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

ErrorOr<Settings> Settings::fromValue(const Value& value) {
    if (!value.is_object()) return invalid("not a JSON object");
    Settings settings;
    for (const Key& key : kKeys) {
        const Value& entry = get(value, key.name);
        std::string name = std::string("\"") + key.name + "\"";
        // An explicit JSON null ends up here too and is reported as a missing key.
        if (entry.is_null()) return invalid("missing key " + name);
        if (!entry.is_string()) return invalid(name + " must be a string");
        const auto& text = entry.get_ref<const std::string&>();
        // The reason describes the required form and leaves out the value itself, so a key or
        // passphrase does not end up in an error text.
        if (auto why = problem(text, key.check); !why.empty()) return invalid(name + " " + why);
        (settings.*key.set)(text);
    }
    const Value& schemes = get(value, "installedSchemes");
    if (!schemes.is_array()) return invalid("\"installedSchemes\" must be an array of strings");
    std::vector<std::string> names;
    // An empty array is accepted and replaces the constructor's default schemes with none.
    for (const Value& scheme : schemes) {
        if (!scheme.is_string()) return invalid("\"installedSchemes\" must be an array of strings");
        names.push_back(scheme.get<std::string>());
    }
    settings.setInstalledSchemes(std::move(names));
    return settings;
}

ErrorOr<void> Settings::load(const std::string& path) {
    auto bytes = readFile(path, kMaxFileSize);
    if (!bytes) return invalid(path + ": cannot be read (missing, not a file or larger than 1 MB)");
    auto value = parseJson(*bytes);
    if (!value) return invalid(path + ": not valid JSON");
    auto settings = fromValue(*value);
    // The path goes in front of fromValue's reason, as in: settings.json: missing key "channel".
    if (!settings) return invalid(path + ": " + settings.error().description);
    setCurrent(*settings);
    return {};
}

// The returned copy is made before the lock is released. A caller that keeps it will not notice a
// later setCurrent.
Settings Settings::current() {
    std::lock_guard lock(settingsMutex);
    return shared();
}

void Settings::setCurrent(const Settings& settings) {
    std::lock_guard lock(settingsMutex);
    shared() = settings;
}

}  // namespace kit
