#pragma once

#include "HTTPService/PingbackService.h"
#include "ModelFixture.h"

#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/TouchSynthesizer.h"
#include "kit/ui/Window.h"

#include <memory>
#include <string>

namespace talvex::test {

// The list screen's views in a key window: the built pictures as resources, the image loader and the
// usage reporter on the scripted transport, and a finger on virtual time.
class ListViewsFixture : public ModelFixture {
  protected:
    ListViewsFixture() : touches([this](double seconds) { advance(seconds); }) {
        kit::Bundle::setResourceRoot(TALVEX_BINARY_DIR "/resources");
        kit::ImageLoader::setShared(
            std::make_shared<kit::ImageLoader>(std::make_shared<kit::ImageCache>(), transport));
        window = kit::make<kit::Window>();
        window->makeKeyAndVisible();
    }
    ~ListViewsFixture() override {
        kit::ImageLoader::shared()->cancelAll();
        kit::ImageLoader::setShared(nullptr);
        kit::Application::reset();
        kit::Bundle::setResourceRoot(TALVEX_SOURCE_DIR "/resources");
    }

    static std::string hrv() { return PingbackService::sharedPingbackService()->getHRV(); }
    static std::string ping(const std::string& pathAndValues) {
        return "http://ping.test/" + pathAndValues + hrv() + "&netstatus=";
    }
    bool requested(const std::string& url) const { return transport->find(url).has_value(); }
    // Answers the request for url with a small picture, or fails it.
    void answerPicture(const std::string& url, int width = 4, int height = 6) {
        auto png = kit::Image::fromPixels(
                       width, height, std::vector<std::uint32_t>(std::size_t(width * height), 0xff204080u))
                       ->pngData();
        transport->respond(transport->find(url).value(), 200, {{"Content-Type", "image/png"}},
                           png.value_or(""));
        drain();
    }
    void failPicture(const std::string& url) {
        transport->fail(transport->find(url).value(),
                        kit::Error{kit::ErrorCode::kCannotConnectToHost, "offline"});
        drain();
    }
    // Pictures by name are made once and shared, so the one on screen is that very picture.
    static bool isPicture(const std::shared_ptr<const kit::Image>& image, const std::string& name) {
        return image && image == kit::Image::named(name);
    }

    std::shared_ptr<kit::Window> window;
    kit::TouchSynthesizer touches;
};

}  // namespace talvex::test
