#pragma once

#include "ImageListView_time/TopNavigationView/TopNavigationDelegate.h"
#include "kit/base/Geometry.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class Control;
class TextField;
class View;
}  // namespace kit

namespace talvex {

class TipViewController;

// A wallpaper list's top bar: the search button (tag 0) on the left, the category button (tag 1) on
// the right, the title between them, and the tip strip hanging under the bar. Its view covers the bar
// and the strip's band, so touches there never reach the grid beneath. Knows nothing of lists: it
// reports its buttons to its delegate.
class TopNavigationViewController : public kit::ViewController {
  public:
    static constexpr int SearchButtonTag = 0;
    static constexpr int CatalogButtonTag = 1;
    static constexpr double TipFadeDuration = 0.5;

    void init() override;
    void viewDidLoad() override;

    void setTopTitle(const std::string& title);
    // Sends the button's callback to the delegate, chosen by the button's tag.
    void topBarButtonInAction(kit::Control& button);

    // Shows the tip, fading the strip in, and schedules its hide seconds after the fade-in. A hide
    // that an earlier tip scheduled stays scheduled and may end this tip early.
    void showTip(const std::string& tip, float seconds);
    // Fades the strip out and then hides it.
    void hideTip();
    // Puts the bar and the strip back in their frames, keeping the strip's visibility and opacity.
    void reset();

    std::shared_ptr<TopNavigationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TopNavigationDelegate> delegate) { delegate_ = std::move(delegate); }
    float topArea() const { return topArea_; }
    void setTopArea(float height) { topArea_ = height; }
    float tipViewHeight() const { return tipViewHeight_; }
    void setTipViewHeight(float height) { tipViewHeight_ = height; }
    const std::shared_ptr<TipViewController>& tipVC() const { return tipVC_; }
    void setTipVC(std::shared_ptr<TipViewController> tipVC) { tipVC_ = std::move(tipVC); }

    const std::shared_ptr<kit::Button>& toSearchButton() const { return toSearchButton_; }
    const std::shared_ptr<kit::Button>& toCatalogButton() const { return toCatalogButton_; }
    const std::shared_ptr<kit::TextField>& titleField() const { return titleField_; }

  private:
    // The strip's view, with the bar's view loaded first; none when the bar holds no strip.
    std::shared_ptr<kit::View> stripView();
    std::shared_ptr<kit::Button> makeButton(kit::Rect frame, int tag, const std::string& picture,
                                            const std::string& title);

    std::weak_ptr<TopNavigationDelegate> delegate_;
    float topArea_ = 0;
    float tipViewHeight_ = 0;
    std::shared_ptr<TipViewController> tipVC_;
    std::shared_ptr<kit::Button> toSearchButton_;
    std::shared_ptr<kit::Button> toCatalogButton_;
    std::shared_ptr<kit::TextField> titleField_;
};

}  // namespace talvex
