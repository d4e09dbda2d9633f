/*
 * Stacks two image views, the banner picture and its caption, and fills each from its own address
 * through the shared image loader. Both views exist once init has run, so the addresses can be set
 * from then on. A tap takes the id stored at that moment for the usage report and then reaches the
 * delegate, if one is still alive.
 */
#include "BannerViewController.h"

#include "BannerViewControllerDelegate.h"
#include "HTTPService/PingbackService.h"

#include "kit/base/Make.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace talvex {
namespace {

constexpr const char* kPlaceholder = "banner_placeholder";

}  // namespace

void BannerViewController::init() {
    kit::ViewController::init();
    bannerImageView_ = kit::make<kit::ImageView>(kit::Rect{0, 0, 320, 255});
    bannerImageView_->setImage(kit::Image::named(kPlaceholder));
    bannerImageTxtView_ = kit::make<kit::ImageView>(kit::Rect{0, 43.5f, 320, 211.5f});
    // The caption is added second so that it lies over the picture; its 43.5 offset and 211.5
    // height end at 255, flush with the picture's lower edge.
    view()->addSubview(bannerImageView_);
    view()->addSubview(bannerImageTxtView_);
    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(self<BannerViewController>(), &BannerViewController::handleSingleTap);
    view()->addGestureRecognizer(tap);
}

void BannerViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::green());
}

void BannerViewController::bannerImageViewURL(const std::string& address) {
    // Held weakly, so a pending load does not keep the view alive through this callback.
    std::weak_ptr<kit::ImageView> weak = bannerImageView_;
    kit::ImageLoader::shared()->setImageWithURL(
        bannerImageView_, address, kit::Image::named(kPlaceholder), kit::ImageLoader::kRetryFailed,
        [weak](std::shared_ptr<const kit::Image>, const std::optional<kit::Error>& error) {
            if (auto view = weak.lock(); view && error) view->setImage(kit::Image::named(kPlaceholder));
        });
}

void BannerViewController::bannerImageTxtViewURL(const std::string& address) {
    // No placeholder is passed: one here would lie over the banner picture while the caption
    // loads.
    kit::ImageLoader::shared()->setImageWithURL(bannerImageTxtView_, address, nullptr, 0,
                                                [](std::shared_ptr<const kit::Image>, const auto&) {});
}

void BannerViewController::handleSingleTap(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() != 1) return;
    PingbackService::sharedPingbackService()->doPingback_catebanner(bannerID_);
    if (auto delegate = delegate_.lock()) delegate->BannerViewControllerOnClick();
}

}  // namespace talvex
