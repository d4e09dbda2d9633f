/*
 * Gives the footer a purple background and a centred white label that fills the bounds it has at
 * creation.
 */
#include "FooterView.h"

#include "kit/base/Make.h"
#include "kit/ui/Label.h"

namespace talvex {

void FooterView::init() {
    kit::CollectionReusableView::init();
    setBackgroundColor(kit::Color::purple());
    label_ = kit::make<kit::Label>(bounds());
    label_->setTextColor(kit::Color::white());
    label_->setBackgroundColor(kit::Color::clear());
    label_->setTextAlignment(kit::TextAlignment::Center);
    addSubview(label_);
}

}  // namespace talvex
