#include "PhotoBrowser/VelkZBphoto.h"

#include "HTTPService/PingbackService.h"
#include "PhotoBrowser/DemoPhotoLoadingView.h"
#include "WallpaperModel/ClientQuery.h"

#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/components/ImageLoader.h"
#include "kit/runtime/Dispatch.h"

namespace talvex {
namespace {

// The id comes from the server: escaped, so that it cannot add or cut parameters. An id that cannot be
// escaped gives no address (the photo then shows its failure).
std::string addressOf(const std::string& site, const std::string& pID) {
    return ClientQuery::address(site, {{"", pID}}, PingbackService::sharedPingbackService()->getHRV())
        .value_or(std::string());
}

}  // namespace

VelkZBphoto::VelkZBphoto(std::string pID)
    : ZBPhoto(nullptr, {}, addressOf(kit::Settings::current().downloadPrefix(), pID)),
      pID_(std::move(pID)),
      root_site_(kit::Settings::current().downloadPrefix()) {}

std::shared_ptr<kit::View> VelkZBphoto::photoLoadingView() {
    if (!loadingView_) loadingView_ = kit::make<DemoPhotoLoadingView>(shared_from_this());
    return loadingView_;
}

void VelkZBphoto::loadImageFromURLAsync(const std::string& url, LoadId load) {
    notifyImageDidStartLoad();
    auto self = std::static_pointer_cast<VelkZBphoto>(shared_from_this());
    std::weak_ptr<VelkZBphoto> weak = self;
    kit::ImageLoader::shared()->downloadWithURL(
        url, 0,
        [weak](std::int64_t received, std::int64_t expected) {
            // Any thread: the loading view is the main thread's.
            kit::Dispatch::main().async([weak, received, expected] {
                auto photo = weak.lock();
                if (photo && photo->loadingView_)
                    photo->loadingView_->loadWithReceivedSize(received, expected);
            });
        },
        [self, load](std::shared_ptr<const kit::Image> image, const std::optional<kit::Error>& error) {
            if (error)
                self->failLoad(load, *error);
            else
                self->finishLoad(load, std::move(image));
        });
}

}  // namespace talvex
