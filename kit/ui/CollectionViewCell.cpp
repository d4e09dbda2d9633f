/*
 * Stacks a cell's views: the background at the bottom, the selected background over it, the
 * content view above both. Either background may be replaced or removed at any time, while the
 * content view is made once in init() and must exist before layout. All are stretched to the
 * cell's bounds.
 */
#include "kit/ui/CollectionViewCell.h"

namespace kit {

void CollectionViewCell::init() {
    contentView_ = make<View>(bounds());
    addSubview(contentView_);
    initCheck_.done();
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    // Goes directly above the background when there is one. A background set later enters at index
    // 0 and pushes this view up, so the order holds either way.
    if (selectedBackgroundView_) insertSubviewAtIndex(selectedBackgroundView_, backgroundView_ ? 1 : 0);
    showSelectedBackground();
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    showSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    showSelectedBackground();
}

void CollectionViewCell::showSelectedBackground() {
    // The two flags are independent: ending a highlight leaves the view showing on a selected
    // cell.
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!selected_ && !highlighted_);
}

void CollectionViewCell::layoutSubviews() {
    Rect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
    contentView_->setFrame(b);
}

}  // namespace kit
