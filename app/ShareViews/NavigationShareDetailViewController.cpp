/*
 * Lays out a top bar with a back button, a publish button and a title, choosing heights and
 * offsets by system version. Everything is built in init, and the controls are handed out through
 * accessors for the owner to wire up; no action is attached here.
 */
#include "ShareViews/NavigationShareDetailViewController.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Toolbar.h"

namespace talvex {

void NavigationShareDetailViewController::init() {
    kit::ViewController::init();
    const float width = view()->bounds().width();
    const bool ios7 = kit::Device::currentDevice().fromSeven();
    // The bar's look comes from the toolbar or the 0.6-alpha picture, so the view behind them must
    // not paint a background of its own.
    view()->setOpaque(false);
    view()->setBackgroundColor(kit::Color::clear());

    if (ios7) {
        auto bar = kit::make<kit::Toolbar>(kit::Rect{0, 0, width, 72});
        bar->setTranslucent(true);
        view()->addSubview(bar);
    } else {
        auto background = kit::make<kit::ImageView>(kit::Image::named("topbg-big"));
        background->setFrame({0, 0, width, 43.5f});
        background->setAlpha(0.6f);
        view()->addSubview(background);
    }

    backBtn_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    backBtn_->setFrame({0.5f, ios7 ? 27 : -1.5f, 47.5f, 47.5f});
    backBtn_->setImage(kit::Image::named("shareBackBtn"), kit::ControlStateNormal);
    backBtn_->setImage(kit::Image::named("shareBackBtn_h"), kit::ControlStateHighlighted);
    view()->addSubview(backBtn_);

    shareBtn_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // Measured from the right edge: at a width of 320 the button runs from 266.5 to 304.5, leaving
    // a margin of 15.5.
    shareBtn_->setFrame({width - 53.5f, ios7 ? 31.5f : 3, 38, 39});
    shareBtn_->setTitle("发布", kit::ControlStateNormal);
    shareBtn_->setTitle("发布", kit::ControlStateHighlighted);
    shareBtn_->setTitleColor(kit::Color::fromRGB(0, 127, 255), kit::ControlStateNormal);
    shareBtn_->setTitleColor(kit::Color::fromRGB(151, 217, 255), kit::ControlStateHighlighted);
    // The grey shows while the owner has the button disabled.
    shareBtn_->setTitleColor(kit::Color::lightGray(), kit::ControlStateDisabled);
    shareBtn_->titleLabel()->setFont(kit::Font::systemFontOfSize(17));
    view()->addSubview(shareBtn_);

    // Spans the full width, so the title is centred on the bar and not between the unequal
    // buttons. Added last, it lies over both buttons and relies on labels letting touches through.
    titleLabel_ = kit::make<kit::Label>(kit::Rect{0, ios7 ? 38.5f : 10, width, 25});
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    titleLabel_->setBackgroundColor(kit::Color::clear());
    view()->addSubview(titleLabel_);
}

}  // namespace talvex
