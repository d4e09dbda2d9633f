/*
 * Lays out a menu row as three layers in the content view: the colour bar at the back, the title
 * over it and the hairline last. The bar's colour is set from outside, while the title's colour
 * follows the selection in setSelected.
 */
#include "CatalogTableViewCell.h"

#include "kit/base/Make.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

namespace talvex {
namespace {

constexpr kit::Color kTitleGrey = kit::Color::fromWhite(54.0f / 255);
constexpr int kTitleTag = 11;

}  // namespace

CatalogTableViewCell::CatalogTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

void CatalogTableViewCell::init() {
    kit::TableViewCell::init();
    float width = frame().width();

    // The bar starts at its narrow width against the right edge: a row 270 wide puts it at 260.
    // The title is added after it and has a clear background, so it stays readable when the menu
    // widens the bar across the row.
    bgview_ = kit::make<kit::View>(kit::Rect{width - BarWidth, 0, BarWidth, RowHeight});
    bgview_->setClipsToBounds(true);
    contentView()->addSubview(bgview_);
    setSelectionStyle(kit::TableViewCellSelectionStyle::None);

    titleLabel_ = kit::make<kit::Label>(kit::Rect{128, 22, 100, 30});
    titleLabel_->setTag(kTitleTag);
    // Without a face of that name the label keeps the default font.
    if (auto font = kit::Font::fontWithName("宋体", 18)) titleLabel_->setFont(font);
    titleLabel_->setLineBreakMode(kit::LineBreakMode::WordWrap);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setBackgroundColor(kit::Color::clear());
    titleLabel_->setTextColor(kTitleGrey);
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    contentView()->addSubview(titleLabel_);

    lineView_ = kit::make<kit::View>(kit::Rect{0, 0, 320, 0.5f});
    lineView_->setBackgroundColor(kit::Color::fromWhite(0.8f));
    contentView()->addSubview(lineView_);

    setBackgroundColor(kit::Color::clear());
}

void CatalogTableViewCell::setAnimationBackgroundColor(kit::Color color) {
    // Remembered besides being painted, so that bgColor() can report it.
    bgColor_ = color;
    bgview_->setBackgroundColor(color);
}

void CatalogTableViewCell::setSelected(bool selected, bool animated) {
    kit::TableViewCell::setSelected(selected, animated);
    // Grey again on deselection, which also resets a reused row.
    titleLabel_->setTextColor(selected ? kit::Color::white() : kTitleGrey);
}

}  // namespace talvex
