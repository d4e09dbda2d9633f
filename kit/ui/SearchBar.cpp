/*
 * Builds a bar from a backdrop, a text field and a cancel button made on first use, and passes the
 * field's events and the button's tap on to the bar's delegate. init() has to run before the text,
 * responder and layout methods, which use the field and the backdrop without a null check. The
 * text and the responder status live in the field alone. Showing or hiding the button only changes
 * the view tree and requests layout; layoutSubviews() then shares out the width.
 */
#include "kit/ui/SearchBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/SearchBarBackground.h"
#include "kit/ui/SearchBarDelegate.h"
#include "kit/ui/TextField.h"

#include <algorithm>

namespace kit {
namespace {

constexpr float kMargin = 8;
constexpr float kFieldHeight = 28;
constexpr float kCancelWidth = 60;
constexpr float kCancelHeight = 30;
constexpr double kCancelAnimationDuration = 0.25;
constexpr Color kDefaultTint = Color::fromRGB(201, 201, 206);

}  // namespace

SearchBar::SearchBar() : View(Rect{0, 0, 320, DefaultHeight}) {}

SearchBar::SearchBar(Rect frame) : View(frame) {}

void SearchBar::init() {
    background_ = make<SearchBarBackground>();
    background_->setBackgroundColor(kDefaultTint);
    field_ = make<TextField>();
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setBackgroundColor(Color::white());
    field_->setContentVerticalAlignment(ContentVerticalAlignment::Center);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setDelegate(self<TextFieldDelegate>());
    if (Device::currentDevice().fromSeven()) {
        container_ = make<View>(Rect{{0, 0}, bounds().size});
        addSubview(container_);
        container_->addSubview(background_);
        container_->addSubview(field_);
    } else {
        addSubview(background_);
        addSubview(field_);
    }
    layoutIfNeeded();
    initCheck_.done();
}

std::string SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(std::string text) {
    field_->setText(std::move(text));
}

std::string SearchBar::placeholder() const {
    return field_->placeholder();
}

void SearchBar::setPlaceholder(std::string placeholder) {
    field_->setPlaceholder(std::move(placeholder));
}

void SearchBar::setShowsCancelButton(bool show, bool animated) {
    if (show == showsCancelButton_) return;
    showsCancelButton_ = show;
    if (show) {
        // Hiding only takes the button out of the tree, so a later show reuses it and its target
        // is added just once.
        if (!cancelButton_) {
            cancelButton_ = Button::buttonWithType(ButtonType::Custom);
            cancelButton_->setTitle("取消", ControlStateNormal);
            cancelButton_->setTitleColor(Color::fromRGB(0, 122, 255), ControlStateNormal);
            // The bar owns the button and the button keeps the handler, so a strong pointer here
            // would be a cycle that keeps the bar alive.
            std::weak_ptr<SearchBar> weak = self<SearchBar>();
            cancelButton_->addTarget(
                weak_from_this(),
                [weak](Control&) {
                    if (auto bar = weak.lock()) bar->cancelButtonTapped();
                },
                ControlEventTouchUpInside);
        }
        addSubview(cancelButton_);
    } else if (cancelButton_) {
        cancelButton_->removeFromSuperview();
    }
    setNeedsLayout();
    // Running the pending layout inside the block puts the field's frame change into the
    // animation; otherwise the next layout pass makes it at once.
    if (animated) View::animate(kCancelAnimationDuration, [this] { layoutIfNeeded(); });
}

bool SearchBar::accessibilityPerformEscape() {
    if (!showsCancelButton_ || !cancelButton_) return false;
    // Goes through the button's event, so the same handler runs as for a tap.
    cancelButton_->sendActionsForControlEvents(ControlEventTouchUpInside);
    return true;
}

void SearchBar::cancelButtonTapped() {
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}

void SearchBar::setBackgroundImage(std::shared_ptr<const Image> image) {
    backgroundImage_ = image;
    background_->setImage(std::move(image));
    // Without this the default tint would show through the transparent parts of the picture.
    background_->setBackgroundColor(Color::clear());
}

bool SearchBar::becomeFirstResponder() {
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const {
    return field_->isFirstResponder();
}

void SearchBar::layoutSubviews() {
    Rect area{{0, 0}, bounds().size};
    if (container_) container_->setFrame(area);
    background_->setFrame(area);
    // The space kept free right of the field. In a bar of 320 by 44 the field is 320 - 8 - 8 = 304
    // wide; with the button at x 252, right becomes 76 and the field 236, ending at 244, one
    // margin before the button.
    float right = kMargin;
    if (showsCancelButton_ && cancelButton_) {
        cancelButton_->setFrame({area.width() - kMargin - kCancelWidth, (area.height() - kCancelHeight) / 2,
                                 kCancelWidth, kCancelHeight});
        right += kCancelWidth + kMargin;
    }
    field_->setFrame({kMargin, (area.height() - kFieldHeight) / 2,
                      std::max(0.0f, area.width() - kMargin - right), kFieldHeight});
}

// The text field's delegate.

void SearchBar::textFieldDidBeginEditing(TextField&) {
    if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
}

void SearchBar::textFieldDidEndEditing(TextField&) {
    if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
}

std::optional<bool> SearchBar::textFieldShouldClear(TextField&) {
    return true;
}

std::optional<bool> SearchBar::textFieldShouldReturn(TextField&) {
    if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
    return true;
}

}  // namespace kit
