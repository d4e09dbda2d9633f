/*
 * Sets up a translucent black strip holding one centred line of white text, which showTip
 * replaces.
 */
#include "ImageListView_time/TopNavigationView/TipViewController.h"

#include "kit/base/Make.h"
#include "kit/ui/Label.h"

namespace talvex {

void TipViewController::init() {
    ViewController::init();
    view()->setBackgroundColor(kit::Color::black().withAlpha(0.6f));
    // The width is read from the view once, here; a later frame change does not recompute it.
    tipLabel_ = kit::make<kit::Label>(kit::Rect{0, 0, view()->frame().width(), 35});
    tipLabel_->setTextAlignment(kit::TextAlignment::Center);
    tipLabel_->setTextColor(kit::Color::white());
    tipLabel_->setBackgroundColor(kit::Color::clear());
    view()->addSubview(tipLabel_);
}

void TipViewController::showTip(const std::string& tip) {
    tipLabel_->setText(tip);
}

}  // namespace talvex
