/*
 * A table row made of one picture and a one-finger tap recognizer. The owner stores the word and
 * id through the setters, and a tap passes them on as they stand at that moment, so a reused row
 * must be given both again. The delegate is held weakly, and a tap after it is gone does nothing.
 */
#include "SearchView/defautRecommendTableViewCell1.h"

#include "SearchView/VelkUIImageView.h"
#include "kit/base/Make.h"
#include "kit/ui/Device.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace talvex {

void defautRecommendTableViewCell1::init() {
    kit::TableViewCell::init();
    const bool seven = kit::Device::currentDevice().fromSeven();
    // From system seven the picture starts at x 10 because layoutSubviews moves the content view
    // 10 points left: with a background view at x 0, -10 + 10 puts it at the row's left edge.
    velkImageview_ =
        kit::make<VelkUIImageView>(seven ? kit::Rect{10, 0, 320, 110} : kit::Rect{0, 0, 322, 110});
    contentView()->addSubview(velkImageview_);
    setIndentationLevel(0);
    setBackgroundColor(kit::Color::clear());
    setSelectionStyle(kit::TableViewCellSelectionStyle::None);

    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(self<defautRecommendTableViewCell1>(), &defautRecommendTableViewCell1::singleTap);
    addGestureRecognizer(tap);
}

void defautRecommendTableViewCell1::singleTap(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() != 1) return;
    if (auto d = delegate()) d->defautRecommendTableViewCell1OnClick(searchWord_, searchID_);
}

void defautRecommendTableViewCell1::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    kit::Rect frame = backgroundView() ? backgroundView()->frame() : kit::Rect{};
    frame.origin.x -= 10;
    if (backgroundView()) backgroundView()->setFrame(frame);
    contentView()->setFrame(frame);
}

}  // namespace talvex
