#pragma once

#include "HTTPService/PingbackService.h"
#include "ModelFixture.h"
#include "VELKAppDelegate.h"

#include "kit/base/DeviceProfile.h"
#include "kit/ui/Application.h"
#include "kit/ui/TouchSynthesizer.h"

#include <memory>
#include <string>
#include <vector>

namespace talvex::test {

// Screens of the program on the scripted transport and the manual clock, with a finger that moves on
// virtual time and the usage reports readable as their paths.
class FrameFixture : public ModelFixture {
  protected:
    FrameFixture() { kit::Application::reset(); }
    ~FrameFixture() override {
        // Background work still held starts its requests now, so that the model fixture can end them.
        drain();
        kit::Application::reset();
    }

    // Three categories: the daily list, one whose name arrives GB 18030-escaped (动漫) and one plain.
    static kit::Value catalog() {
        return kit::Value::array({kit::Value{{"cate_id", "200"}, {"cate_name", "每日精选"}},
                                  kit::Value{{"cate_id", "5"}, {"cate_name", "%B6%AF%C2%FE"}},
                                  kit::Value{{"cate_id", "7"}, {"cate_name", "风景"}}});
    }

    static void setSystemVersion(const std::string& version) {
        auto profile = kit::DeviceProfile::current();
        profile.setSystemVersion(version);
        kit::DeviceProfile::set(profile);
    }

    // The usage reports sent so far: each one's path and values without the query tail and the final
    // "&" ("cate.gif?cate_id=5", "firstlaunch.gif?").
    std::vector<std::string> pings() const {
        std::vector<std::string> reports;
        const std::string server = "http://ping.test/";
        const std::string tail = PingbackService::sharedPingbackService()->getHRV();
        for (std::size_t i = 0; i < transport->count(); ++i) {
            std::string url = transport->request(i).url;
            if (!url.starts_with(server)) continue;
            std::string report = url.substr(server.size(), url.find(tail) - server.size());
            if (report.ends_with("&")) report.pop_back();
            reports.push_back(report);
        }
        return reports;
    }

    // The requests to the content server so far, as paths without the query.
    std::vector<std::string> contentPaths() const {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < transport->count(); ++i) {
            std::string url = transport->request(i).url;
            if (!url.starts_with("http://content.test/")) continue;
            url = url.substr(std::string("http://content.test/").size());
            paths.push_back(url.substr(0, url.find('?')));
        }
        return paths;
    }

    kit::TouchSynthesizer touches{[this](double seconds) { advance(seconds); }};
};

}  // namespace talvex::test
