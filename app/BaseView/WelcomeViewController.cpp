#include "BaseView/WelcomeViewController.h"

#include "AppNames.h"

#include "kit/base/Color.h"
#include "kit/base/Make.h"
#include "kit/base/Value.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/StoredName.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

#include <cmath>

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

std::shared_ptr<const kit::Image> WelcomeViewController::decodePicture(
    const std::optional<std::filesystem::path>& file, const std::string& builtIn, kit::PixelBox box,
    float scale) {
    std::shared_ptr<const kit::Image> picture;
    if (!file) {
        picture = kit::Image::named(builtIn);
    } else if (auto bytes = kit::AppHome::readFile(*file, kit::Image::kMaxFileBytes)) {
        picture = kit::Image::fromBytes(*bytes, scale, file->string(), {.drawnInto = box});
    }
    // A file that does not decode leaves the cover plain; set aside, it leaves the next launch the built-in
    // cover.
    if (file && !picture) kit::AppHome::setAside(*file, "is not a picture that can be shown");
    return picture;
}

void WelcomeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& screen = kit::Screen::mainScreen();
    // The cover covers from the first frame on, also while its picture is still decoding (on a busy
    // machine, past the first frame's wait) or when the picture cannot be shown.
    view()->setBackgroundColor(kit::Color::white());
    myImageView_ = kit::make<kit::ImageView>(screen.bounds());
    myImageView_->setContentMode(kit::ContentMode::ScaleToFill);
    view()->addSubview(myImageView_);

    // The picture decodes on the global queue, a downloaded one at the pixels it is shown at, while the
    // launch goes on; the first frame waits for it.
    kit::Size size = screen.bounds().size;
    float scale = screen.scale();
    kit::PixelBox box{int(std::round(size.width * scale)), int(std::round(size.height * scale)),
                      kit::ImageFit::Fill};
    std::optional<std::filesystem::path> file = welcomePicturePath();
    if (file && !kit::AppHome::exists(*file)) file.reset();
    std::string builtIn = box.height == kTallScreenPixels ? "test_cover1136" : "test_cover960";
    auto hold = kit::Application::shared().holdFirstFrame("the start-up cover");
    kit::Dispatch::global().async(
        [cover = std::weak_ptr(view()), view = std::weak_ptr(myImageView_), file, builtIn, box, scale, hold] {
            auto picture = decodePicture(file, builtIn, box, scale);
            // Looked at here, not by the first frame on the main thread.
            bool opaque = picture && picture->isOpaque();
            kit::RunLoop::main().post([cover, view, picture, opaque, hold] {
                if (auto shown = view.lock()) shown->setImage(picture);
                // Hidden under an opaque picture, the plain background would only be drawn again in every
                // frame of the fade.
                if (auto plain = cover.lock(); plain && opaque)
                    plain->setBackgroundColor(kit::Color::clear());
            });
        });
}

}  // namespace talvex
