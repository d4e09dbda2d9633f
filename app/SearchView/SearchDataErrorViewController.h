#pragma once

#include "SearchView/SearchDataErrorViewControllerDelegate.h"
#include "kit/ui/GestureRecognizerDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>

namespace kit {
class Button;
class GestureRecognizer;
class ImageView;
}  // namespace kit

namespace talvex {

// The panel shown where content failed to load: a picture with a refresh button under it. Its owner
// frames it, lays it over its own view and removes it again; the panel only reports taps.
//
// It is built for the width its view has when it loads (the screen's), with picture and button
// 30 points left of that width's centre line; showAtCenter centres them on the view's width then.
// An owner that never calls it keeps them off centre, towards the middle of a side panel's visible part.
class SearchDataErrorViewController : public kit::ViewController, public kit::GestureRecognizerDelegate {
  public:
    static constexpr float ButtonWidth = 72.5f;
    static constexpr float ButtonHeight = 32.5f;

    void init() override;

    void showAtCenter();
    void refreshBtnClick();
    void singleTap(kit::GestureRecognizer& recognizer);
    // A touch on a button is never a tap on the panel.
    std::optional<bool> shouldReceiveTouch(kit::GestureRecognizer& recognizer, kit::Touch& touch) override;

    std::shared_ptr<SearchDataErrorViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchDataErrorViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    const std::shared_ptr<kit::ImageView>& tempImageView() const { return tempImageView_; }
    const std::shared_ptr<kit::Button>& tempBtn() const { return tempBtn_; }

  private:
    // Places picture and button centred on the view's width, moved left by offset.
    void place(float offset);

    std::shared_ptr<kit::ImageView> tempImageView_;
    std::shared_ptr<kit::Button> tempBtn_;
    std::weak_ptr<SearchDataErrorViewControllerDelegate> delegate_;
};

}  // namespace talvex
