#pragma once

#include "kit/base/DeviceProfile.h"
#include "kit/base/Settings.h"
#include "kit/net/CookieStore.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvex::test {

// The microblog screens on the scripted transport: the API, the web site and the ping server on test
// addresses, and the binding passphrase of the known answers.
class SinaWeiboFixture : public kit::testing::ScreenEnvironment {
  protected:
    static constexpr const char* kApi = "http://api.test/2/";
    static constexpr const char* kRedirect = "http://site.test/weibo/callback";

    SinaWeiboFixture() {
        kit::Settings settings;
        settings.setWeiboApi(kApi);
        settings.setWeiboRedirectUrl(kRedirect);
        settings.setWebSite("http://site.test");
        settings.setPingServer("http://ping.test/");
        settings.setWeiboAppKey("3000000001");
        settings.setWeiboAppSecret("0123456789abcdef0123456789abcdef");
        settings.setBindingPassphrase("test_binding_passphrase_abcdefg");
        kit::Settings::setCurrent(settings);
        kit::CookieStore::shared().removeAll();
    }
    ~SinaWeiboFixture() override { kit::SinaWeibo::setAuthorizePageFactory(nullptr); }

    // Makes the device run the system version on a screen of the given size; the window follows.
    void useDevice(const std::string& systemVersion, bool fourInch = true) {
        auto profile = kit::DeviceProfile::current();
        profile.setSystemVersion(systemVersion);
        profile.setIs4Inch(fourInch);
        kit::DeviceProfile::set(profile);
        window->setFrame(kit::Screen::mainScreen().bounds());
    }

    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    // Indexes of the requests sent to addresses that begin with prefix, in order.
    std::vector<std::size_t> sentTo(const std::string& prefix) const {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < transport->count(); ++i)
            if (transport->request(i).url.starts_with(prefix)) found.push_back(i);
        return found;
    }
    // The ping reports sent, as their paths with values ("shareclose.gif?wp_id=7").
    std::vector<std::string> pings() const {
        std::vector<std::string> paths;
        for (std::size_t i : sentTo("http://ping.test/")) {
            std::string url = transport->request(i).url.substr(std::string("http://ping.test/").size());
            paths.push_back(url.substr(0, url.find("&v=")));
        }
        return paths;
    }
    // The latest request to the API path.
    std::optional<std::size_t> lastTo(const std::string& path) const {
        auto found = sentTo(kApi + path);
        if (found.empty()) return std::nullopt;
        return found.back();
    }

    // Answers as the open API does, in JSON labelled as such.
    using ScreenEnvironment::answer;
    void answer(std::size_t index, int status, const std::string& body) {
        ScreenEnvironment::answer(index, body, status, "application/json;charset=UTF-8");
    }
};

}  // namespace talvex::test
