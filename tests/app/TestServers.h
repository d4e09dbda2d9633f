#pragma once

#include "kit/base/Settings.h"
#include "kit/security/DeviceIdentifier.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"

#include <filesystem>
#include <string>

namespace talvex::test {

// What the program's fixtures share: the servers on fixed test addresses, and how a request of the
// default device ends.
struct TestServers {
    // Makes the content, search and ping servers the test addresses.
    static void install() {
        kit::Settings settings;
        settings.setContentServer("http://content.test/");
        settings.setSearchServer("http://search.test/");
        settings.setPingServer("http://ping.test/");
        kit::Settings::setCurrent(settings);
    }

    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    static std::filesystem::path documents() { return kit::AppHome::documents(); }

    // The tail of the default device: a 4-inch phone, system 7.0, scale 2, fresh installation.
    static std::string tail() {
        return "v=2.3.0&dv=7.0&dn=iPhone5_2&width=640&height=1136&dr=640*1136&h=" +
               kit::DeviceIdentifier::value() + "&r=0005-0005";
    }
    static std::string content(const std::string& pathAndQuery) {
        return "http://content.test/" + pathAndQuery;
    }
    // A list's update check and one of its pages, as the default device asks for them.
    static std::string checkUrl(const std::string& id) {
        return content("date.php?cate_id=" + id + "&" + tail());
    }
    static std::string pageUrl(const std::string& id, int page, const std::string& time) {
        return content("wallpapers.php?cate_id=" + id + "&p=" + std::to_string(page) + "&t=" + time + "&" +
                       tail());
    }
};

}  // namespace talvex::test
