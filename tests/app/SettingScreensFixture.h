#pragma once

#include "kit/base/DeviceProfile.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace talvex::test {

// The settings, about and feedback screens: the servers and the web site on test addresses, and a
// plain screen that presents them inside a navigation controller with a hidden bar, as their owners
// do.
class SettingScreensFixture : public kit::testing::ScreenEnvironment {
  protected:
    static constexpr const char* kPing = "http://ping.test/";
    static constexpr const char* kApi = "http://api.test/2/";
    static constexpr const char* kRedirect = "http://site.test/weibo/callback";
    static constexpr const char* kStore = "http://store.test/app/talvex";

    SettingScreensFixture() {
        kit::Settings settings;
        settings.setWeiboApi(kApi);
        settings.setWeiboRedirectUrl(kRedirect);
        settings.setWebSite("http://site.test");
        settings.setPingServer(kPing);
        settings.setAppStoreUrl(kStore);
        settings.setWeiboAppKey("3000000001");
        settings.setWeiboAppSecret("0123456789abcdef0123456789abcdef");
        settings.setBindingPassphrase("test_binding_passphrase_abcdefg");
        kit::Settings::setCurrent(settings);
    }

    // Presents screen over a plain root inside a navigation controller with a hidden bar and lets the
    // slide end.
    void present(const std::shared_ptr<kit::ViewController>& screen) {
        startPresenting(screen);
        settle();
    }
    // The same, with nothing run yet: not even the turn that lays the screen out.
    void startPresenting(const std::shared_ptr<kit::ViewController>& screen) {
        if (!root) {
            root = kit::make<kit::ViewController>();
            show(root);
        }
        navigation = kit::make<kit::NavigationController>(screen);
        navigation->setNavigationBarHidden(true);
        root->presentViewController(navigation, true);
    }
    void settle() {
        drain();
        advance(1);
    }
    bool isPresented(const std::shared_ptr<kit::ViewController>& nav) const {
        return root && root->presentedViewController() == nav;
    }

    // The ping reports sent, as their paths with values, without the client tail.
    std::vector<std::string> pings() const {
        std::vector<std::string> paths;
        for (const auto& address : requestedAddresses()) {
            if (!address.starts_with(kPing)) continue;
            std::string path = address.substr(std::string(kPing).size());
            paths.push_back(path.substr(0, path.find_first_of("?&")));
        }
        return paths;
    }
    std::vector<std::size_t> sentTo(const std::string& prefix) const {
        std::vector<std::size_t> found;
        const auto addresses = requestedAddresses();
        for (std::size_t i = 0; i < addresses.size(); ++i)
            if (addresses[i].starts_with(prefix)) found.push_back(i);
        return found;
    }

    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
};

}  // namespace talvex::test
