#include "BaseView/WelcomeViewController.h"

#include "AppNames.h"

#include "kit/base/Make.h"
#include "kit/base/Value.h"
#include "kit/graphics/Image.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/StoredName.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

namespace talvex {
namespace {

// Where the content model keeps the downloaded welcome picture.
constexpr std::string_view kWelcomeFolder = "welcomePics";
// The name looked for when none is stored: normally absent, so the built-in cover shows.
constexpr std::string_view kNoName = "nothing";
// The 4-inch screen's height in pixels.
constexpr int kTallScreenPixels = 1136;

}  // namespace

std::optional<std::filesystem::path> WelcomeViewController::welcomePicturePath() {
    auto stored = kit::UserDefaults::standard().objectForKey(kWelcomePictureKey);
    std::string name = kit::text(stored, "name").value_or(std::string(kNoName));
    if (!kit::StoredName::staysInFolder(name)) return std::nullopt;
    return kit::AppHome::documents() / kWelcomeFolder / name;
}

void WelcomeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto path = welcomePicturePath();
    auto& screen = kit::Screen::mainScreen();
    myImageView_ = kit::make<kit::ImageView>(screen.bounds());
    std::shared_ptr<const kit::Image> picture;
    if (path && kit::AppHome::exists(*path)) {
        // A file that does not decode leaves the cover empty; set aside, it leaves the next launch
        // the built-in cover.
        picture = kit::Image::fromFile(*path);
        if (!picture) kit::AppHome::setAside(*path, "is not a picture that can be shown");
    } else {
        int pixelHeight = int(screen.bounds().height() * screen.scale());
        picture = kit::Image::named(pixelHeight == kTallScreenPixels ? "test_cover1136" : "test_cover960");
    }
    myImageView_->setImage(std::move(picture));
    myImageView_->setContentMode(kit::ContentMode::ScaleToFill);
    view()->addSubview(myImageView_);
}

}  // namespace talvex
