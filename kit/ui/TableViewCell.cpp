/*
 * Builds a table row from a white cell, a content view and a text label inside that, and sets
 * their frames. The setters for background, accessory and indentation store a value and ask for
 * layout; layoutSubviews() then works the frames out afresh from what is stored.
 */
#include "kit/ui/TableViewCell.h"

#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

#include <algorithm>

namespace kit {
namespace {

constexpr float kTextMargin = 15;
constexpr float kTextFontSize = 18;

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, DefaultHeight}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

void TableViewCell::init() {
    setBackgroundColor(Color::white());
    contentView_ = make<View>(bounds());
    addSubview(contentView_);
    textLabel_ = make<Label>();
    textLabel_->setFont(Font::systemFontOfSize(kTextFontSize));
    contentView_->addSubview(textLabel_);
    // Must follow the making of both views, since layoutSubviews() uses them unchecked.
    layoutSubviews();
    initCheck_.done();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts it beneath the content view, which would otherwise be covered.
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(float width) {
    indentationWidth_ = width;
    setNeedsLayout();
}

void TableViewCell::setIndentationLevel(int level) {
    indentationLevel_ = level;
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    float accessory = accessoryType_ == TableViewCellAccessoryType::None ? 0 : AccessoryWidth;
    contentView_->setFrame({0, 0, b.width() - accessory, b.height()});
    // At width 320 with a disclosure indicator, level 2 and indentation width 10: the content is
    // 287 wide, left is 35 and the label gets 237. Deep indentation stops at width 0, not below.
    float left = kTextMargin + indentationWidth_ * float(indentationLevel_);
    textLabel_->setFrame(
        {left, 0, std::max(0.0f, contentView_->bounds().width() - left - kTextMargin), b.height()});
}

}  // namespace kit
