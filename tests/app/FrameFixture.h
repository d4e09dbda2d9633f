#pragma once

#include "HTTPService/PingbackService.h"
#include "TestServers.h"
#include "VELKAppDelegate.h"
#include "WallpaperModel/WallpaperModel.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Settings.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/Application.h"

#include <memory>
#include <string>
#include <vector>

namespace talvex::test {

// The frame and the start-up on the screen environment, with servers on fixed test addresses and the
// usage reports readable as their paths.
class FrameFixture : public kit::testing::ScreenEnvironment, public TestServers {
  protected:
    FrameFixture() { TestServers::install(); }
    ~FrameFixture() override {
        drain();  // background work still held starts its requests, which the environment then ends
        kit::Settings::setCurrent(kit::Settings());
    }

    // Puts the application back as a new process finds it, on the same transport and home.
    void resetApplication() {
        kit::Application::reset();
        kit::Transport::setShared(transport);
        kit::Bundle::setResourceRoot(TALVEX_BINARY_DIR "/resources");
    }

    // Three categories: the daily list, one whose name arrives GB 18030-escaped (动漫) and one plain.
    static kit::Value catalog() {
        return kit::Value::array({kit::Value{{"cate_id", "200"}, {"cate_name", "每日精选"}},
                                  kit::Value{{"cate_id", "5"}, {"cate_name", "%B6%AF%C2%FE"}},
                                  kit::Value{{"cate_id", "7"}, {"cate_name", "风景"}}});
    }

    // The usage reports sent so far: each one's path and values without the query tail and the final
    // "&" ("cate.gif?cate_id=5", "firstlaunch.gif?").
    std::vector<std::string> pings() const {
        std::vector<std::string> reports;
        const std::string server = "http://ping.test/";
        const std::string tail = PingbackService::sharedPingbackService()->getHRV();
        for (const auto& url : requestedAddresses()) {
            if (!url.starts_with(server)) continue;
            std::string report = url.substr(server.size(), url.find(tail) - server.size());
            if (report.ends_with("&")) report.pop_back();
            reports.push_back(report);
        }
        return reports;
    }

    // The requests to the content server so far, as paths without the query.
    std::vector<std::string> contentPaths() const {
        const std::string server = "http://content.test/";
        std::vector<std::string> paths;
        for (const auto& url : requestedAddresses())
            if (url.starts_with(server))
                paths.push_back(url.substr(server.size(), url.find('?') - server.size()));
        return paths;
    }
    std::size_t requested(const std::string& path) const {
        auto paths = contentPaths();
        return std::size_t(std::count(paths.begin(), paths.end(), path));
    }
};

}  // namespace talvex::test
