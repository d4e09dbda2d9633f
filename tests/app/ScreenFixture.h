#pragma once

#include "kit/base/DeviceProfile.h"
#include "kit/base/Make.h"
#include "kit/storage/Bundle.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"
#include "kit/ui/TouchSynthesizer.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <filesystem>
#include <memory>
#include <string>

namespace talvex::test {

// A key window of the device's size holding one screen, the built pictures, and a finger on virtual time.
class ScreenFixture : public kit::testing::Environment {
  protected:
    ScreenFixture() {
        kit::Application::reset();
        kit::Bundle::setResourceRoot(std::filesystem::path(TALVEX_BINARY_DIR) / "resources");
    }
    ~ScreenFixture() override {
        kit::Application::reset();
        kit::Bundle::setResourceRoot(resourceRoot_);
    }

    // Makes the device run the system version on a screen of the given size and scale.
    static void useDevice(const std::string& systemVersion, bool fourInch = true, float scale = 2) {
        auto profile = kit::DeviceProfile::current();
        profile.setSystemVersion(systemVersion);
        profile.setIs4Inch(fourInch);
        profile.setScale(scale);
        kit::DeviceProfile::set(profile);
    }

    // Shows the screen's view as the content of a new key window, laid out.
    void show(const std::shared_ptr<kit::ViewController>& screen) {
        window = kit::make<kit::Window>();
        window->addSubview(screen->view());
        window->makeKeyAndVisible();
        drain();
    }

    std::shared_ptr<kit::Window> window;
    kit::TouchSynthesizer finger{[this](double seconds) { advance(seconds); }};

  private:
    const std::filesystem::path resourceRoot_ = kit::Bundle::resourceRoot();
};

}  // namespace talvex::test
