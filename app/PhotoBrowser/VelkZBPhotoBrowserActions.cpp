/*
 * Carries out what the browser asks for a picture: sharing it, saving it to the album, and
 * offering the sister app in an alert. Weixin shares leave as a posted notification, while a Weibo
 * share opens a composer inside the browser's view and hides the detail panel until the composer's
 * close button is clicked. A save ends in saved() or saveFailed(), which keep the record of the
 * last saved photo; that record blocks a repeated save until photoBecameCurrent() sees another
 * photo. Callbacks hold this object weakly, so it has to be owned by a shared_ptr.
 */
#include "VelkZBPhotoBrowserActions.h"

#include "AppNames.h"
#include "HTTPService/PingbackService.h"
#include "PhotoBrowser/VelkZBphoto.h"
#include "ShareViews/SinaWeiboShareViewController.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "kit/base/Date.h"
#include "kit/base/Make.h"
#include "kit/base/Random.h"
#include "kit/base/Settings.h"
#include "kit/base/Value.h"
#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/components/PhotoAlbumSaver.h"
#include "kit/graphics/ImageCodec.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/View.h"

#include <any>
#include <array>

namespace talvex {

namespace {

// alertMessage() takes its range from the array's size, so a further text needs only the 5 raised.
constexpr std::array<const char*, 5> kPromotionTexts = {
    "图片引自PravikAPP，这里有台Pravik机，为你收集美丽。",
    "从Pravik来，到Pravik去，只为美图。",
    "图片原出处PravikAPP，一切只为分享而生。",
    "美图要分享，快来PravikAPP看更全更新好内容。",
    "下载PravikAPP，开启无限精品美图之旅。",
};

std::shared_ptr<PingbackService> pingback() {
    return PingbackService::sharedPingbackService();
}

// The file under which the image loader's disk cache keeps the picture downloaded from its address.
std::string cacheFilePath(const VelkZBphoto& photo) {
    return kit::ImageLoader::shared()->cache()->diskCachePathForKey(photo.photoURL()).string();
}

bool decodedSmaller(const kit::Image& image) {
    // One reduced side is enough: a 4000 by 3000 picture decoded at 2000 by 1500 counts, one
    // decoded at full size does not.
    return image.pixelWidth() < image.originalPixelWidth() ||
           image.pixelHeight() < image.originalPixelHeight();
}

// The picture's own bytes when the loaded one was decoded smaller than the picture is.
std::optional<std::string> originalBytes(const VelkZBphoto& photo, const kit::Image& image) {
    // No bytes are returned for a picture decoded whole, since its pixels already hold all of it.
    if (!decodedSmaller(image)) return std::nullopt;
    return kit::AppHome::readFile(cacheFilePath(photo), kit::Image::kMaxFileBytes);
}

// What goes into the album: the bytes as downloaded when they are at hand, so the saved file is the
// picture the server sent rather than a second compression of it. A picture decoded smaller has no
// other whole copy, so its cached bytes go whatever they hold (and fail when they are no picture); a
// whole one falls back to its own pixels when the cache holds no picture.
std::optional<std::string> bytesToSave(const VelkZBphoto& photo, const kit::Image& image) {
    std::optional<std::string> bytes =
        kit::AppHome::readFile(cacheFilePath(photo), kit::Image::kMaxFileBytes);
    // A missing file leaves here too, as an empty result, so even a reduced picture is then saved
    // from its pixels. With a file present, only a whole picture whose cached bytes lack a picture
    // signature reaches the last line.
    if (!bytes || decodedSmaller(image) || kit::hasPictureSignature(*bytes)) return bytes;
    return std::nullopt;
}

}  // namespace

void VelkZBPhotoBrowserActions::share(int platform, const std::shared_ptr<const VelkZBphoto>& photo,
                                      const std::shared_ptr<const kit::Image>& image,
                                      const ComposerPlace& place) {
    if (!photo) return;
    // The helpers below dereference the image, so they may be reached only past this test.
    if (!image) {
        WallpaperKWProgressHUD::showErrorWithStatus("图片显示完毕后才可以分享");
        return;
    }
    switch (platform) {
        case kWeixinTimeline:
            return shareToWeixin(*photo, image, true);
        case kWeixinChat:
            return shareToWeixin(*photo, image, false);
        case kSinaWeibo:
            return shareToSinaWeibo(*photo, image, place);
        // An unknown platform number is ignored, with no message and no ping.
        default:
            return;
    }
}

void VelkZBPhotoBrowserActions::shareToWeixin(const VelkZBphoto& photo,
                                              const std::shared_ptr<const kit::Image>& image, bool timeline) {
    pingback()->doPingback_shareplantform(timeline ? "weixin1" : "weixin0", photo.pID());
    kit::Value info = kit::Value::object();
    // The receiver gets both the path of the cached file and, below, the decoded image.
    info[kSharedPictureFileKey] = cacheFilePath(photo);
    info[kSharedPictureTargetKey] = timeline ? "weixin_friend" : "weixin";
    // The std::any holds a shared_ptr to a const kit::Image. A receiver must any_cast to exactly
    // that type, or the cast fails.
    kit::NotificationCenter::defaultCenter().post(kSharePicToWeixinNotification, nullptr, std::move(info),
                                                  {{kSharedPictureKey, std::any(image)}});
}

void VelkZBPhotoBrowserActions::shareToSinaWeibo(const VelkZBphoto& photo,
                                                 const std::shared_ptr<const kit::Image>& image,
                                                 const ComposerPlace& place) {
    if (!place.host) return;
    // The composer is built on the first share and reused, so its frame is the host's bounds at
    // that time. The picture's fields are therefore set anew on each share.
    if (!composer_) {
        composer_ = kit::make<SinaWeiboShareViewController>();
        composer_->setDelegate(weak_from_this());
        composer_->view()->setFrame(place.host->bounds());
    }
    if (!composer_->view()->superview()) place.host->addSubview(composer_->view());
    pingback()->doPingback_shareplantform("sina", photo.pID());
    // Site and id are joined with no separator, so root_site() has to bring its own.
    composer_->setShareImageUrl(photo.root_site() + photo.pID());
    composer_->setPicid(photo.pID());
    composer_->setShareImage(image);
    composer_->setShareImageData(originalBytes(photo, *image));
    composer_->setPicinfo(place.brief);
    composer_->checkLoginStatus();
    // Hidden, not removed: the browser goes on counting the panel as open, and closing the
    // composer can bring it back in place.
    if (place.detailView) place.detailView->setHidden(true);
    hiddenDetailView_ = place.detailView;
}

void VelkZBPhotoBrowserActions::SinaWeiboShareViewControllerCloseBtnClicked() {
    // The panel is held weakly, so if it has gone by the time the composer closes, nothing
    // happens.
    if (auto detail = hiddenDetailView_.lock()) detail->setHidden(false);
}

void VelkZBPhotoBrowserActions::savePhoto(const std::shared_ptr<const VelkZBphoto>& photo,
                                          const std::shared_ptr<const kit::Image>& image) {
    if (!photo) return;
    // An empty id (a placeholder photo) never counts as saved already.
    if (!lastSaved_.empty() && lastSaved_ == photo->pID()) {
        WallpaperKWProgressHUD::showErrorWithStatus("这张已经保存过了");
        return;
    }
    if (!image) {
        WallpaperKWProgressHUD::showErrorWithStatus("壁纸加载中,加载完毕才能保存");
        return;
    }
    WallpaperKWProgressHUD::showWithStatus("壁纸保存中...", kit::ProgressHUDMaskTypeBlack);
    // The save may outlast the browser. With weak pointers it keeps neither this object nor the
    // photo alive, and a result that comes too late is dropped.
    std::weak_ptr<VelkZBPhotoBrowserActions> weakSelf = weak_from_this();
    std::weak_ptr<const VelkZBphoto> savedPhoto = photo;
    auto completion = [weakSelf, savedPhoto](const std::string&, const std::optional<kit::Error>& error) {
        if (auto self = weakSelf.lock()) self->saved(savedPhoto, error);
    };
    auto failure = [weakSelf](const kit::Error& error) {
        if (auto self = weakSelf.lock()) self->saveFailed(error);
    };
    // Without bytes the image itself is handed over, to be saved from its pixels. Both ways end in
    // the same two callbacks.
    if (auto bytes = bytesToSave(*photo, *image))
        kit::PhotoAlbumSaver::saveImageData(std::move(*bytes), kAlbumName, completion, failure);
    else
        kit::PhotoAlbumSaver::saveImage(image, kAlbumName, completion, failure);
}

void VelkZBPhotoBrowserActions::saved(const std::weak_ptr<const VelkZBphoto>& photo,
                                      const std::optional<kit::Error>& error) {
    // The completion can carry an error as well, so both ways of failing meet in saveFailed().
    if (error) return saveFailed(*error);
    WallpaperKWProgressHUD::showSuccessWithStatus("已保存至照片");
    auto savedPhoto = photo.lock();
    // If the photo was freed during the save, the id stays empty and nothing counts as saved.
    lastSaved_ = savedPhoto ? savedPhoto->pID() : std::string();
    // This is the photo that was saved, not the one now on screen. If the user paged from A to B
    // during the save, going back to A keeps the mark, while going on to C clears it.
    lastSavedPhoto_ = photo;
}

void VelkZBPhotoBrowserActions::saveFailed(const kit::Error& error) {
    // Clearing the mark lets the user try the same photo again at once.
    lastSaved_.clear();
    lastSavedPhoto_.reset();
    if (error.code != kit::ErrorCode::kAccessDeniedByUser &&
        error.code != kit::ErrorCode::kAccessDeniedGlobally) {
        WallpaperKWProgressHUD::showErrorWithStatus("下载失败");
        return;
    }
    // The permission for the album sits under Location Services before 6.0 and under Privacy,
    // Photos from then on, so the message names the page that the user's system has.
    if (kit::Device::currentDevice().systemVersionNumber() < 6.0)
        WallpaperKWProgressHUD::showErrorWithStatus("下载失败,请在‘设置->定位服务’中开启Talvex壁纸的权限");
    else
        WallpaperKWProgressHUD::showErrorWithStatus("下载失败,请在'设置->隐私->照片'中开启Talvex壁纸的权限");
}

void VelkZBPhotoBrowserActions::photoBecameCurrent(const std::shared_ptr<const VelkZBphoto>& photo) {
    // Compares the photo objects, not their ids, so showing the same photo again keeps the mark.
    // Saving A, paging to B and coming back to A allows A to be saved again.
    if (lastSavedPhoto_.lock() == photo) return;
    lastSaved_.clear();
    lastSavedPhoto_.reset();
}

void VelkZBPhotoBrowserActions::checkPravikAlertShow(ListKind parentListType) {
    if (parentListType != ListKind::Daily) return;
    const std::string sisterApp = kit::Settings::current().sisterAppUrl();
    // An address that can be opened means the sister app is installed, so there is nothing to
    // offer.
    if (kit::Application::shared().canOpenURL(sisterApp)) return;
    auto& defaults = kit::UserDefaults::standard();
    auto today = kit::Date::calendarDay(kit::Date::now());
    kit::Value shown = defaults.objectForKey(kPromotionDateKey);
    // The alert comes at most once a calendar day. All three fields must match, so one stored on
    // 31 January does not hold it back on 31 March.
    if (kit::intValue(kit::get(shown, "day")) == today.day &&
        kit::intValue(kit::get(shown, "month")) == today.month &&
        kit::intValue(kit::get(shown, "year")) == today.year)
        return;
    auto alert = kit::make<kit::AlertView>("", alertMessage(), weak_from_this(), "取消",
                                           std::vector<std::string>{"立即下载"});
    alert->show();
    // Stored as soon as the alert is shown, so cancelling it also keeps it away for the rest of
    // the day.
    kit::Value day = kit::Value::object();
    day["day"] = today.day;
    day["month"] = today.month;
    day["year"] = today.year;
    defaults.setObject(day, kPromotionDateKey);
}

std::string VelkZBPhotoBrowserActions::alertMessage() const {
    // The remainder keeps the index inside the array: a draw of 12 gives 12 % 5 = 2, the third
    // text.
    return kPromotionTexts[kit::Random::next() % kPromotionTexts.size()];
}

void VelkZBPhotoBrowserActions::clickedButtonAtIndex(kit::AlertView&, int buttonIndex) {
    // Index 0 is the cancel button, and 1 is the single other button given to the alert.
    if (buttonIndex == 1) pravikADTaped();
}

void VelkZBPhotoBrowserActions::pravikADTaped() {
    const auto settings = kit::Settings::current();
    // Both addresses are opened in turn without looking at the results, and the ping is sent
    // whatever came of them.
    kit::Application::shared().openURL(settings.sisterAppUrl());
    kit::Application::shared().openURL(settings.sisterAppStoreUrl());
    pingback()->doPingback_openpravikappstore();
}

}  // namespace talvex
