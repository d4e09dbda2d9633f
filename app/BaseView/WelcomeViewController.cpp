#include "WelcomeViewController.h"

#include "kit/graphics/Image.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

#include <filesystem>

namespace talvex {
namespace {

// The downloaded picture's file, when its stored name is a plain file name that exists.
std::shared_ptr<const kit::Image> downloadedPicture() {
    auto name =
        kit::text(kit::UserDefaults::standard().objectForKey("welcomePicture"), "name").value_or("nothing");
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return nullptr;
    auto path = kit::AppHome::documents() / "welcomePics" / name;
    if (!kit::AppHome::exists(path)) return nullptr;
    return kit::Image::fromFile(path, kit::Screen::mainScreen().scale());
}

}  // namespace

void WelcomeViewController::viewDidLoad() {
    auto& screen = kit::Screen::mainScreen();
    imageView_ = std::make_shared<kit::ImageView>(screen.bounds());
    if (kit::Device::currentDevice().systemVersionNumber() >= 5.0f) {
        auto picture = downloadedPicture();
        if (!picture) {
            bool tall = screen.bounds().height() * screen.scale() == 1136;
            picture = kit::Image::named(tall ? "test_cover1136" : "test_cover960");
        }
        imageView_->setImage(picture);
    }
    view()->addSubview(imageView_);
}

}  // namespace talvex
