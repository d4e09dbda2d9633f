/*
 * Stacks the day's picture, its text picture and a clear tap area, fills the two pictures through
 * the shared image loader, and passes taps to a weakly held delegate. The section and picture id
 * set on the header are what a tap reports, so they must be updated whenever the header is given
 * another day.
 */
#include "HeaderView.h"

#include "HTTPService/PingbackService.h"
#include "HeaderViewDelegate.h"

#include "kit/base/Make.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace talvex {
namespace {

constexpr float kHeight = 255;

}  // namespace

void HeaderView::init() {
    kit::CollectionReusableView::init();
    const float width = frame().width();
    setBackgroundColor(kit::Color::fromWhite(0.9294f));
    myImageView_ = kit::make<kit::ImageView>(kit::Rect{0, 0, width, kHeight});
    myImageView_->setImage(kit::Image::named("banner_placeholder"));
    addSubview(myImageView_);
    // Starts at 155 and is 100 high, so it ends at 255, level with the bottom of the day's
    // picture.
    myImageTxtView_ = kit::make<kit::ImageView>(kit::Rect{0, 155, width, 100});
    myImageTxtView_->setUserInteractionEnabled(false);
    addSubview(myImageTxtView_);

    // Added last so that it lies above both pictures and receives the touches over the whole
    // header.
    auto tapArea = kit::make<kit::View>(kit::Rect{0, 0, width, kHeight});
    tapArea->setBackgroundColor(kit::Color::clear());
    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(self<HeaderView>(), &HeaderView::singleTap);
    tapArea->addGestureRecognizer(tap);
    addSubview(tapArea);
}

void HeaderView::setSmallImage(const std::string& address) {
    // The callback holds the view weakly, so a load still under way does not keep it alive through
    // the callback; if the view is gone, the error is ignored.
    std::weak_ptr<kit::ImageView> weak = myImageView_;
    kit::ImageLoader::shared()->setImageWithURL(
        myImageView_, address, kit::Image::named("banner_placeholder"), kit::ImageLoader::kRetryFailed,
        [weak](std::shared_ptr<const kit::Image>, const std::optional<kit::Error>& error) {
            if (auto view = weak.lock(); view && error)
                view->setImage(kit::Image::named("dorvin_error_placeholder"));
        });
}

void HeaderView::setSmallImageTxt(const std::string& address) {
    if (address.empty()) {
        // Only hides the view and starts no load; the next address that is not empty has to show
        // it again.
        myImageTxtView_->setHidden(true);
        return;
    }
    myImageTxtView_->setHidden(false);
    std::weak_ptr<kit::ImageView> weak = myImageTxtView_;
    // Joined with "&", so this address must already have a query, unlike a grid thumbnail's.
    kit::ImageLoader::shared()->setImageWithURL(
        myImageTxtView_, address + "&" + PingbackService::sharedPingbackService()->getHRV(), nullptr,
        kit::ImageLoader::kRetryFailed,
        [weak](std::shared_ptr<const kit::Image>, const std::optional<kit::Error>& error) {
            // A failed text picture is left blank, so the day's picture beneath stays visible
            // instead of being covered by an error image.
            if (auto view = weak.lock(); view && error) view->setImage(nullptr);
        });
}

// Reads section and id at the moment of the tap; without a live delegate the tap does nothing.
void HeaderView::singleTap(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() != 1) return;
    if (auto delegate = delegate_.lock()) delegate->headViewOnClicked(sectionNum_, pID_);
}

}  // namespace talvex
