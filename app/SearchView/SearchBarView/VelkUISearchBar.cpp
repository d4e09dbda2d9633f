/*
 * Finds the bar's inner views by walking its subviews and overwrites their look. Before system 7
 * the field is sought among the direct subviews, from 7 on one level below them. The field is
 * styled once, from init, while the cancel button is styled again after each change of its
 * visibility. A view that isn't found is skipped.
 */
#include "SearchView/SearchBarView/VelkUISearchBar.h"

#include "HTTPService/PingbackService.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/TextField.h"

namespace talvex {
namespace {

constexpr float kFontSize = 17;
constexpr kit::Rect kCancelFrame{0, 10, 109, 54};
constexpr kit::Color kCancelTitleColor = kit::Color::fromRGB(0, 127, 255, 1);

// Tests each view's dynamic type in subview order, so a class derived from T matches too. It
// doesn't descend; callers pass the next level themselves.
template <class T>
std::shared_ptr<T> firstOf(const std::vector<std::shared_ptr<kit::View>>& views) {
    for (const auto& view : views)
        if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
    return nullptr;
}

}  // namespace

void VelkUISearchBar::init() {
    kit::SearchBar::init();
    restyle();
}

void VelkUISearchBar::restyle() {
    if (!kit::Device::currentDevice().fromSeven()) {
        for (const auto& view : subviews()) {
            if (view->className() != "UISearchBarBackground") continue;
            view->removeFromSuperview();
            // Leaving right after the removal keeps the loop from walking on through a list that
            // may have just changed.
            break;
        }
        if (auto field = firstOf<kit::TextField>(subviews())) {
            field->setBorderStyle(kit::TextBorderStyle::None);
            field->setBackground(nullptr);
            field->setBackgroundColor(kit::Color::fromWhite(0.6f, 0));
            field->setFont(kit::Font::systemFontOfSize(kFontSize));
        }
        return;
    }
    setBackgroundImage(nullptr);
    for (const auto& view : subviews()) {
        auto field = firstOf<kit::TextField>(view->subviews());
        if (!field) continue;
        field->setBorderStyle(kit::TextBorderStyle::RoundedRect);
        field->setBackground(nullptr);
        field->setBackgroundColor(kit::Color::fromWhite(0.7f, 0.7f));
        field->setFont(kit::Font::systemFontOfSize(kFontSize));
    }
}

void VelkUISearchBar::initCancelBtn() {
    auto button = firstOf<kit::Button>(subviews());
    if (!button) return;
    button->titleLabel()->setFont(kit::Font::systemFontOfSize(kFontSize));
    // Both states get the same look, so the title doesn't change colour under a finger.
    for (unsigned state : {kit::ControlStateNormal, kit::ControlStateHighlighted}) {
        button->setTitleShadowColor(kit::Color::white(), state);
        button->setTitleColor(kCancelTitleColor, state);
        button->setBackgroundImage(nullptr, state);
    }
    button->setFrame(kCancelFrame);
}

// The base call comes first because it may be what creates the button to be styled. When hiding
// leaves no button, the styling does nothing.
void VelkUISearchBar::setShowsCancelButton(bool show, bool animated) {
    kit::SearchBar::setShowsCancelButton(show, animated);
    initCancelBtn();
}

std::optional<bool> VelkUISearchBar::textFieldShouldClear(kit::TextField&) {
    PingbackService::sharedPingbackService()->doPingback_searchClickClearBtn();
    return true;
}

std::shared_ptr<kit::TextField> VelkUISearchBar::searchField() const {
    if (auto field = firstOf<kit::TextField>(subviews())) return field;
    for (const auto& view : subviews())
        if (auto field = firstOf<kit::TextField>(view->subviews())) return field;
    return nullptr;
}

}  // namespace talvex
