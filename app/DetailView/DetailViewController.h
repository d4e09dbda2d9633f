#pragma once

#include "DetailView/DetailViewControllerDelegate.h"
#include "WallpaperModel/WallpaperModelDelegrate.h"
#include "kit/base/Geometry.h"
#include "kit/ui/GestureRecognizerDelegate.h"
#include "kit/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ActivityIndicatorView;
class Button;
class Control;
class GestureRecognizer;
class Image;
class Label;
}  // namespace kit

namespace talvex {

class WallpaperModel;

// The information sheet over the lower part of the browser: the picture's description from the
// content server, its file size, its resolution and three share buttons. The browser lays it over its
// view, slides it in and fills it; the panel asks its own model for the description, slides itself
// away after a tap and reports swipes and share taps. Laid out for the screen's size when made.
class DetailViewController : public kit::ViewController,
                             public kit::GestureRecognizerDelegate,
                             public WallpaperModelDelegrate {
  public:
    static constexpr int SinaWeiboTag = 0;
    static constexpr int WeixinTag = 1;
    static constexpr int WeixinFriendTag = 2;
    static constexpr float InfoHeight = 200;
    static constexpr double SlideOutDuration = 0.5;

    // What the panel reads of a browser photo: its id (empty: none), the download prefix its address
    // starts with and its picture once loaded.
    struct Photo {
        std::string pID;
        // The address the picture was downloaded from: its key in the loader's cache.
        std::string address;
        std::shared_ptr<const kit::Image> image;
    };

    void init() override;

    // Fills the texts for the photo and, when loadBrief is set and the picture has loaded, asks for
    // its description; a pending description of the picture shown before never lands here.
    void showDetailViewInfo(const Photo& photo, const std::string& detid, const std::string& detid1,
                            bool loadBrief);
    // The same for the browser's photo (nothing for none): any class with pID(), photoURL() and
    // underlyingImage().
    template <class BrowserPhoto>
    void showDetailViewInfo(const std::shared_ptr<BrowserPhoto>& photo, const std::string& detid,
                            const std::string& detid1, bool loadBrief) {
        if (photo)
            showDetailViewInfo(Photo{photo->pID(), photo->photoURL(), photo->underlyingImage()}, detid,
                               detid1, loadBrief);
    }
    // The placeholders, for a picture change; the previous picture's description is no longer awaited.
    void resetDetailInfo();
    // Decimal units: "%d bytes", above 1000 "%.2f KB", above 1000 KB "%.2f MB".
    static std::string convertbyteToKB_MB(std::int64_t bytes);

    void wallpaperModelGetPicInforComplete(const std::string& content) override;
    void wallpaperModelGetPicInforError() override;

    void singleTapHandler(kit::GestureRecognizer& recognizer);
    void swipeGestureHandler(kit::GestureRecognizer& recognizer);
    void shareBtnClick(kit::Control& button);
    // Touches on the share buttons never reach the tap.
    std::optional<bool> shouldReceiveTouch(kit::GestureRecognizer& recognizer, kit::Touch& touch) override;

    std::shared_ptr<DetailViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DetailViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    const std::shared_ptr<kit::Label>& briefLabel() const { return briefLabel_; }
    const std::shared_ptr<kit::Label>& sizeLabel() const { return sizeLabel_; }
    const std::shared_ptr<kit::Label>& resolutionLabel() const { return resolutionLabel_; }
    const std::shared_ptr<kit::Button>& sinaWeiboBtn() const { return sinaWeiboBtn_; }
    const std::shared_ptr<kit::Button>& weixinBtn() const { return weixinBtn_; }
    const std::shared_ptr<kit::Button>& weixinFriend_Btn() const { return weixinFriend_Btn_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& selfActivity() const { return selfActivity_; }
    const std::shared_ptr<WallpaperModel>& wallpaperModel() const { return wallpaperModel_; }

  private:
    std::shared_ptr<kit::Label> makeLabel(kit::Rect frame);
    std::shared_ptr<kit::Button> makeButton(kit::Rect frame, int tag, const std::string& picture);
    // Stops waiting for a description: the request is dropped and the spinner stops.
    void cancelBrief();
    std::int64_t cachedFileSize(const Photo& photo) const;

    std::shared_ptr<kit::Label> briefLabel_;
    std::shared_ptr<kit::Label> sizeLabel_;
    std::shared_ptr<kit::Label> resolutionLabel_;
    std::shared_ptr<kit::Button> sinaWeiboBtn_;
    std::shared_ptr<kit::Button> weixinBtn_;
    std::shared_ptr<kit::Button> weixinFriend_Btn_;
    std::shared_ptr<kit::ActivityIndicatorView> selfActivity_;
    std::shared_ptr<WallpaperModel> wallpaperModel_;
    std::weak_ptr<DetailViewControllerDelegate> delegate_;
    // Whether a description request is pending.
    bool awaitingBrief_ = false;
};

}  // namespace talvex
