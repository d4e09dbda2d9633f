#pragma once

#include "HTTPService/PingbackService.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace talvex::test {

// The browser's panels on the screen environment: servers on fixed test addresses, a plain screen
// standing in for the browser, and the usage reports readable as their paths.
class PanelsFixture : public kit::testing::ScreenEnvironment {
  protected:
    PanelsFixture() {
        kit::Settings settings;
        settings.setContentServer("http://content.test/");
        settings.setPingServer("http://ping.test/");
        settings.setDownloadPrefix("http://download.test/download.php?id=");
        kit::Settings::setCurrent(settings);
    }
    // Work still held starts its requests now, so that the environment ends them.
    ~PanelsFixture() override { drain(); }

    static void useDevice(const std::string& systemVersion, bool fourInch) {
        auto profile = kit::DeviceProfile::current();
        profile.setSystemVersion(systemVersion);
        profile.setIs4Inch(fourInch);
        kit::DeviceProfile::set(profile);
    }

    // Shows a stand-in browser and lays the panel's view over it, as the browser does.
    void layOver(const std::shared_ptr<kit::ViewController>& panel) {
        browser = kit::make<kit::ViewController>();
        show(browser);
        browser->view()->addSubview(panel->view());
        drain();
    }

    // The usage reports sent since the last call: each one's path and values without the query tail
    // and the final "&" ("petal.gif?wp_id=5&t=open").
    std::vector<std::string> takePings() {
        std::vector<std::string> reports;
        const std::string server = "http://ping.test/";
        const std::string tail = PingbackService::sharedPingbackService()->getHRV();
        auto addresses = requestedAddresses();
        for (std::size_t i = pingsSeen_; i < addresses.size(); ++i) {
            const auto& url = addresses[i];
            if (!url.starts_with(server)) continue;
            std::string report = url.substr(server.size(), url.find(tail) - server.size());
            if (report.ends_with("&")) report.pop_back();
            reports.push_back(report);
        }
        pingsSeen_ = addresses.size();
        return reports;
    }

    std::shared_ptr<kit::ViewController> browser;

  private:
    std::size_t pingsSeen_ = 0;
};

}  // namespace talvex::test
