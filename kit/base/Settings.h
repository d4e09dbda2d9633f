#pragma once

#include "kit/base/ErrorOr.h"
#include "kit/base/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The settings of the build: server addresses, the chat and microblog identifiers and keys, the
// passphrase of the stored microblog binding, store pages, the sister application and the channel.
// Read from one JSON file (resources/settings.json beside the program, or --settings FILE); the
// current settings are readable from any thread.
//
// Before any file is loaded the current settings hold the demo server's addresses and the channel;
// the keys, secrets and passphrase are empty, since no secret lives in the code.
class Settings {
  public:
    Settings();

    // Reads and checks a settings file and makes it current. On failure the current settings stay
    // and the error's description is a one-line reason naming the file and the key.
    static ErrorOr<void> load(const std::string& path);
    static Settings current();
    static void setCurrent(const Settings& settings);

    // Settings from a JSON object holding every key with the right type; the base addresses
    // ("contentServer", "searchServer", "pingServer", "weiboApi") must be http(s) addresses ending
    // in "/". Otherwise the error gives the reason.
    static ErrorOr<Settings> fromValue(const Value& value);
    // The form of "wechatAppId": "wx" followed by 16 lower-case hexadecimal digits. The chat
    // application returns through it as a URL scheme, so nothing else may stand there.
    static bool isWechatAppId(std::string_view text);

    const std::string& contentServer() const { return contentServer_; }
    const std::string& searchServer() const { return searchServer_; }
    const std::string& pingServer() const { return pingServer_; }
    const std::string& downloadPrefix() const { return downloadPrefix_; }  // ends in "download.php?id="
    const std::string& webSite() const { return webSite_; }                // no trailing "/"
    const std::string& weiboApi() const { return weiboApi_; }              // ends in "/"
    const std::string& weiboRedirectUrl() const { return weiboRedirectUrl_; }
    const std::string& wechatAppId() const { return wechatAppId_; }
    const std::string& weiboAppKey() const { return weiboAppKey_; }
    const std::string& weiboAppSecret() const { return weiboAppSecret_; }
    const std::string& bindingPassphrase() const { return bindingPassphrase_; }
    const std::string& appStoreUrl() const { return appStoreUrl_; }
    const std::string& sisterAppUrl() const { return sisterAppUrl_; }
    const std::string& sisterAppStoreUrl() const { return sisterAppStoreUrl_; }
    const std::string& channel() const { return channel_; }  // "0005"
    // URL schemes that count as installed applications (e.g. "weixin", "sinaweibo"; "weixinapi": the
    // installed chat application speaks the chat client library's interface).
    const std::vector<std::string>& installedSchemes() const { return installedSchemes_; }

    void setContentServer(std::string v) { contentServer_ = std::move(v); }
    void setSearchServer(std::string v) { searchServer_ = std::move(v); }
    void setPingServer(std::string v) { pingServer_ = std::move(v); }
    void setDownloadPrefix(std::string v) { downloadPrefix_ = std::move(v); }
    void setWebSite(std::string v) { webSite_ = std::move(v); }
    void setWeiboApi(std::string v) { weiboApi_ = std::move(v); }
    void setWeiboRedirectUrl(std::string v) { weiboRedirectUrl_ = std::move(v); }
    void setWechatAppId(std::string v) { wechatAppId_ = std::move(v); }
    void setWeiboAppKey(std::string v) { weiboAppKey_ = std::move(v); }
    void setWeiboAppSecret(std::string v) { weiboAppSecret_ = std::move(v); }
    void setBindingPassphrase(std::string v) { bindingPassphrase_ = std::move(v); }
    void setAppStoreUrl(std::string v) { appStoreUrl_ = std::move(v); }
    void setSisterAppUrl(std::string v) { sisterAppUrl_ = std::move(v); }
    void setSisterAppStoreUrl(std::string v) { sisterAppStoreUrl_ = std::move(v); }
    void setChannel(std::string v) { channel_ = std::move(v); }
    void setInstalledSchemes(std::vector<std::string> v) { installedSchemes_ = std::move(v); }

    bool operator==(const Settings&) const = default;

  private:
    std::string contentServer_, searchServer_, pingServer_, downloadPrefix_, webSite_, weiboApi_,
        weiboRedirectUrl_, wechatAppId_, weiboAppKey_, weiboAppSecret_, bindingPassphrase_, appStoreUrl_,
        sisterAppUrl_, sisterAppStoreUrl_, channel_;
    std::vector<std::string> installedSchemes_;
};

}  // namespace kit
