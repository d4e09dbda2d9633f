#pragma once

#include "PhotoBrowser/ScreenPreview/PreviewViewControllerDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class GestureRecognizer;
class ImageView;
}  // namespace kit

namespace talvex {

// The wallpaper beneath under a home-screen or a lock-screen mock-up. A tap cross-fades to the other
// mock-up and reports it; horizontal swipes page the browser beneath. The browser opens it on the
// home screen and closes it.
class PreviewViewController : public kit::ViewController {
  public:
    static constexpr double FadeDuration = 0.5;

    void viewDidLoad() override;

    // Shows or hides a mock-up, at once or fading over half a second.
    void showDesktopView(bool show, bool animated);
    void showlockView(bool show, bool animated);
    // Switches to the other mock-up and reports the switch with the picture's id; nothing while a
    // switch is still fading.
    void swapPreviewType(const std::optional<std::string>& picID);

    void singleTapped(kit::GestureRecognizer& recognizer);
    void swipMyView(kit::GestureRecognizer& recognizer);

    const std::shared_ptr<kit::ImageView>& desktopView() const { return desktopView_; }
    const std::shared_ptr<kit::ImageView>& lockView() const { return lockView_; }
    const std::optional<std::string>& picID() const { return picID_; }
    void setPicID(std::optional<std::string> picID) { picID_ = std::move(picID); }
    std::shared_ptr<PreviewViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PreviewViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

  private:
    std::shared_ptr<kit::ImageView> makeLayer(const std::string& picture);

    std::shared_ptr<kit::ImageView> desktopView_;
    std::shared_ptr<kit::ImageView> lockView_;
    std::optional<std::string> picID_;
    std::weak_ptr<PreviewViewControllerDelegate> delegate_;
};

}  // namespace talvex
