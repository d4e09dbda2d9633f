/*
 * Builds the settings that lead a client to a demo server on one port and writes them out as JSON.
 * demoSettings() is the single source of the values; writeDemoSettings() only copies them under
 * the settings file's key names, so a new setting needs a line in both.
 */
#include "DemoSettings.h"

#include "kit/storage/AppHome.h"

#include <string>

namespace talvex::demo {

kit::Settings demoSettings(int port) {
    // Has no final slash, so that paths can be appended; the server addresses below add their own.
    const std::string site = "http://127.0.0.1:" + std::to_string(port);
    kit::Settings s;
    s.setContentServer(site + "/");
    s.setSearchServer(site + "/");
    s.setPingServer(site + "/");
    // Ends in "id=" because the picture's number is appended to it; the demo server reads that key
    // on /download.php.
    s.setDownloadPrefix(site + "/download.php?id=");
    s.setWebSite(site);
    s.setWeiboApi(site + "/weibo/");
    s.setWeiboRedirectUrl(site + "/weibo/callback");
    s.setAppStoreUrl(site + "/store/talvex");
    s.setSisterAppStoreUrl(site + "/store/pravik");
    s.setWechatAppId("wx5d2e7a90c4b1f386");
    s.setWeiboAppKey("3000000001");
    s.setWeiboAppSecret("7e732da5282059e9ef07e6158d7af3ed");
    s.setBindingPassphrase("talvex_demo_binding_passphrases");
    return s;
}

bool writeDemoSettings(const std::filesystem::path& file, int port) {
    const kit::Settings s = demoSettings(port);
    // The sister app's address, the channel and the installed schemes are not set by
    // demoSettings(), so they are written with the defaults of kit::Settings.
    const kit::Value value = {{"contentServer", s.contentServer()},
                              {"searchServer", s.searchServer()},
                              {"pingServer", s.pingServer()},
                              {"downloadPrefix", s.downloadPrefix()},
                              {"webSite", s.webSite()},
                              {"weiboApi", s.weiboApi()},
                              {"weiboRedirectUrl", s.weiboRedirectUrl()},
                              {"wechatAppId", s.wechatAppId()},
                              {"weiboAppKey", s.weiboAppKey()},
                              {"weiboAppSecret", s.weiboAppSecret()},
                              {"bindingPassphrase", s.bindingPassphrase()},
                              {"appStoreUrl", s.appStoreUrl()},
                              {"sisterAppUrl", s.sisterAppUrl()},
                              {"sisterAppStoreUrl", s.sisterAppStoreUrl()},
                              {"channel", s.channel()},
                              {"installedSchemes", s.installedSchemes()}};
    auto text = kit::prettyJson(value);
    // If the JSON text cannot be made, no file is touched and the result is false.
    return text && kit::AppHome::writeAtomically(file, *text);
}

}  // namespace talvex::demo
