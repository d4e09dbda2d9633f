#pragma once

#include "ListKind.h"
#include "ShareViews/SinaWeiboShareViewControllerDelegate.h"
#include "kit/base/Error.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class View;
}  // namespace kit

namespace talvex {

class SinaWeiboShareViewController;
class VelkZBphoto;

// What the wallpaper browser hands to the outside: the picture on screen to a chat or the microblog,
// into the photo album, and the once-a-day invitation to the sister application. The browser owns one
// and passes the photo on screen with its loaded picture (none while it loads).
class VelkZBPhotoBrowserActions : public std::enable_shared_from_this<VelkZBPhotoBrowserActions>,
                                  public SinaWeiboShareViewControllerDelegate,
                                  public kit::AlertViewDelegate {
  public:
    static constexpr const char* kAlbumName = "Talvex壁纸";
    static constexpr const char* kPromotionDateKey = "lashShowPravikAlert";
    enum SharePlatform { kSinaWeibo = 0, kWeixinChat = 1, kWeixinTimeline = 2 };

    // Where the microblog composer goes: over host, with the detail panel hidden meanwhile and its
    // description text of the moment handed over.
    struct ComposerPlace {
        std::shared_ptr<kit::View> host;
        std::shared_ptr<kit::View> detailView;
        std::optional<std::string> brief;
    };

    void share(int platform, const std::shared_ptr<const VelkZBphoto>& photo,
               const std::shared_ptr<const kit::Image>& image, const ComposerPlace& place);
    void savePhoto(const std::shared_ptr<const VelkZBphoto>& photo,
                   const std::shared_ptr<const kit::Image>& image);
    // Another photo came on screen: the repeat guard holds only for the photo saved last.
    void photoBecameCurrent(const std::shared_ptr<const VelkZBphoto>& photo);
    // Only over the daily list.
    void checkPravikAlertShow(ListKind parentListType);
    std::string alertMessage() const;
    void pravikADTaped();

    const std::string& lastSavedPicture() const { return lastSaved_; }
    const std::shared_ptr<SinaWeiboShareViewController>& shareComposer() const { return composer_; }

    void clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) override;
    void SinaWeiboShareViewControllerCloseBtnClicked() override;

  private:
    void shareToWeixin(const VelkZBphoto& photo, const std::shared_ptr<const kit::Image>& image,
                       bool timeline);
    void shareToSinaWeibo(const VelkZBphoto& photo, const std::shared_ptr<const kit::Image>& image,
                          const ComposerPlace& place);
    void saved(const std::weak_ptr<const VelkZBphoto>& photo, const std::optional<kit::Error>& error);
    void saveFailed(const kit::Error& error);

    std::string lastSaved_;
    std::weak_ptr<const VelkZBphoto> lastSavedPhoto_;
    std::shared_ptr<SinaWeiboShareViewController> composer_;
    std::weak_ptr<kit::View> hiddenDetailView_;
};

}  // namespace talvex
