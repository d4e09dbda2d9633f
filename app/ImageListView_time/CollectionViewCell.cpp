/*
 * Builds a grid cell from a fixed-size picture, a selection background and a label, and loads the
 * picture through the shared image loader. init has to run before setSmallImage, which writes to
 * the image view made there.
 */
#include "CollectionViewCell.h"

#include "HTTPService/PingbackService.h"

#include "kit/base/Make.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace talvex {
namespace {

constexpr kit::Rect kThumbnailFrame{0, 0, 106, 162};
constexpr const char* kPlaceholder = "dorvin_placeholder";

}  // namespace

void CollectionViewCell::init() {
    kit::CollectionViewCell::init();
    image_ = kit::make<kit::ImageView>(kThumbnailFrame);
    image_->setContentMode(kit::ContentMode::ScaleAspectFit);
    image_->setImage(kit::Image::named(kPlaceholder));
    contentView()->addSubview(image_);

    // The selection colour is a view of its own, handed to the base class instead of being added
    // to the content view.
    auto selected = kit::make<kit::View>(bounds());
    selected->setBackgroundColor(kit::Color{0.109f, 0.419f, 0.0f, 1.0f});
    setSelectedBackgroundView(selected);

    label_ = kit::make<kit::Label>(bounds());
    label_->setTextColor(kit::Color::white());
    label_->setBackgroundColor(kit::Color::clear());
    label_->setTextAlignment(kit::TextAlignment::Center);
    label_->setHidden(true);
    contentView()->addSubview(label_);
}

// Sets the picture's frame again after the base class's layout, so it stays 106 by 162 whatever
// the cell's bounds are.
void CollectionViewCell::layoutSubviews() {
    kit::CollectionViewCell::layoutSubviews();
    image_->setFrame(kThumbnailFrame);
}

void CollectionViewCell::setSmallImage(const std::string& address) {
    // Clears the previous picture first, so a cell used again does not keep showing another item's
    // thumbnail.
    image_->setImage(nullptr);
    // Joined with "?", so the address passed in must not have a query yet.
    const std::string url = address + "?" + PingbackService::sharedPingbackService()->getHRV();
    kit::ImageLoader::shared()->setImageWithURL(image_, url, kit::Image::named(kPlaceholder),
                                                kit::ImageLoader::kRetryFailed,
                                                [](std::shared_ptr<const kit::Image>, const auto&) {});
}

}  // namespace talvex
