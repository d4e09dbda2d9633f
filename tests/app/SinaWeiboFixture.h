#pragma once

#include "ScreenFixture.h"
#include "kit/base/Settings.h"
#include "kit/components/ProgressHUD.h"
#include "kit/net/CookieStore.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/Label.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvex::test {

// The microblog screens on the scripted transport: the API, the web site and the ping server on test
// addresses, and the binding passphrase of the known answers.
class SinaWeiboFixture : public ScreenFixture {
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
        kit::Transport::setShared(transport);
        kit::CookieStore::shared().removeAll();
    }
    ~SinaWeiboFixture() override {
        // A pending exchange holds its operation and what its handlers hold: end them all.
        for (std::size_t i = 0; i < transport->count(); ++i)
            if (transport->state(i) == kit::ScriptedTransport::State::Pending)
                transport->fail(i, kit::Error{kit::ErrorCode::kCancelled, "test ended"});
        drain();
        kit::SinaWeibo::setAuthorizePageFactory(nullptr);
        kit::Transport::setShared(nullptr);
        kit::Settings::setCurrent(kit::Settings());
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

    void answer(std::size_t index, int status, const std::string& body) {
        transport->respond(index, status, {{"Content-Type", "application/json;charset=UTF-8"}}, body);
        drain();
    }

    static std::string hudText() {
        return kit::ProgressHUD::isVisible() ? kit::ProgressHUD::sharedView()->statusLabel()->text() : "";
    }

    std::shared_ptr<kit::ScriptedTransport> transport = std::make_shared<kit::ScriptedTransport>();
};

}  // namespace talvex::test
