#pragma once

#include "HTTPService/PingbackService.h"
#include "TestServers.h"

#include "kit/base/Settings.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/security/DeviceIdentifier.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/ScreenEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace talvex::test {

// The list screen's views on the screen environment, with the servers on fixed test addresses and
// helpers that answer picture requests.
class ListViewsFixture : public kit::testing::ScreenEnvironment, public TestServers {
  protected:
    ListViewsFixture() { TestServers::install(); }
    // The loader would start its queued transfers as the environment ends the waiting ones, and those
    // would be left waiting: drop them all first.
    ~ListViewsFixture() override { kit::ImageLoader::shared()->cancelAll(); }

    static std::string hrv() { return PingbackService::sharedPingbackService()->getHRV(); }
    static std::string ping(const std::string& pathAndValues) {
        return "http://ping.test/" + pathAndValues + hrv() + "&netstatus=";
    }

    bool requested(const std::string& url) const { return transport->find(url).has_value(); }
    // Answers the request for url with a small picture, or fails it; a test fails when there is none.
    void answerPicture(const std::string& url, int width = 4, int height = 6) {
        auto index = transport->find(url);
        ASSERT_TRUE(index) << "no request " << url;
        auto png =
            kit::Image::fromPixels(width, height, kit::Pixels(std::size_t(width * height), 0xff204080u))
                ->pngData();
        answer(*index, png.value_or(""), 200, "image/png");
    }
    void failPicture(const std::string& url) {
        auto index = transport->find(url);
        ASSERT_TRUE(index) << "no request " << url;
        fail(*index);
    }
    // Pictures by name are made once and shared, so the one on screen is that very picture.
    static bool isPicture(const std::shared_ptr<const kit::Image>& image, const std::string& name) {
        return image && image == kit::Image::named(name);
    }
};

}  // namespace talvex::test
