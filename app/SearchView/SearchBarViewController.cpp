/*
 * Builds the search bar over a backdrop, with a dimming overlay, and resizes its own view as
 * editing begins and ends. Cancel, search and a tap on the overlay don't resize anything
 * themselves: they give up first responder, and the end-of-editing callback restores the height
 * and tells the delegate. The search button then goes on to check and hand over the query. The
 * delegate is held weakly, so each call locks it first.
 */
#include "SearchView/SearchBarViewController.h"

#include "HTTPService/PingbackService.h"
#include "SearchView/SearchBarView/VelkUISearchBar.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "kit/base/Make.h"
#include "kit/base/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"

namespace talvex {
namespace {

// Where the overlay's top stands: as built, while editing and once editing has ended.
float overlayTopBuilt() {
    return kit::Device::currentDevice().fromSeven() ? 73 : 44.5f;
}
float overlayTopEditing() {
    return kit::Device::currentDevice().fromSeven() ? 71 : 43.5f;
}
float overlayTopEnded() {
    return kit::Device::currentDevice().fromSeven() ? 72 : 44.5f;
}

constexpr float kOverlayWidth = 640;

// The height isn't reduced by top: with top 71 the overlay ends at 71 + 1136 = 1207, past the 1136
// of the editing view, so no gap shows at the bottom.
kit::Rect overlayFrame(float top) {
    return {0, top, kOverlayWidth, SearchBarViewController::EditingHeight};
}

}  // namespace

void SearchBarViewController::init() {
    ViewController::init();
    const float width = view()->frame().width();
    const bool seven = kit::Device::currentDevice().fromSeven();

    myInputAccessoryView_ = kit::make<kit::View>(overlayFrame(overlayTopBuilt()));
    if (seven) {
        myInputAccessoryView_->setBackgroundColor(kit::Color::clear());
        auto dim = kit::make<kit::Toolbar>(kit::Rect{0, 0, kOverlayWidth, EditingHeight});
        dim->setTranslucent(true);
        myInputAccessoryView_->addSubview(dim);
    } else {
        myInputAccessoryView_->setBackgroundColor(kit::Color::fromRGB(181, 181, 181));
        myInputAccessoryView_->setAlpha(0.72f);
    }

    if (seven) {
        auto backdrop = kit::make<kit::Toolbar>(kit::Rect{0, 0, width, 71});
        backdrop->setTranslucent(true);
        view()->addSubview(backdrop);
        view()->setBackgroundColor(kit::Color::clear());
    } else {
        auto backdrop = kit::make<kit::View>(kit::Rect{0, 0, width, 43.5f});
        backdrop->setBackgroundColor(kit::Color::white());
        backdrop->setAlpha(0.8f);
        view()->addSubview(backdrop);
    }

    searchbar_ = kit::make<VelkUISearchBar>();
    searchbar_->setFrame(seven ? kit::Rect{5, 20.5f, width - 12, 49} : kit::Rect{5, 2.5f, width - 5, 41});
    searchbar_->setDelegate(self<kit::SearchBarDelegate>());
    searchbar_->setShowsCancelButton(true, false);
    searchbar_->setPlaceholder("请输入搜索内容");
    // Without a field the bar simply keeps its own text colours.
    if (auto field = searchbar_->searchField()) {
        const auto grey = seven ? kit::Color::fromRGB(144, 144, 144) : kit::Color::gray();
        field->setTextColor(grey);
        field->setPlaceholderColor(grey);
    }
    searchbar_->initCancelBtn();

    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(self<SearchBarViewController>(), &SearchBarViewController::singTapHandler);
    myInputAccessoryView_->addGestureRecognizer(tap);

    view()->addSubview(searchbar_);
    // Added last, the overlay lies above the bar and would take its touches if they overlapped.
    // They don't: from system 7 on the bar ends at 20.5 + 49 = 69.5 and the overlay starts at 71
    // at the highest; before 7 both meet at 43.5.
    view()->addSubview(myInputAccessoryView_);
    view()->setFrame({0, 0, width, seven ? 72 : 43.5f});
    // Clipping is what hides the overlay at rest. Its built top of 73 lies below a view 72 high,
    // as 44.5 does below 43.5; without clipping it would dim whatever is under the bar.
    view()->setClipsToBounds(true);
}

void SearchBarViewController::searchBarTextEndEdit() {
    const float width = view()->bounds().width();
    view()->setFrame({0, 0, width, 43.5f});
    if (kit::Device::currentDevice().fromSeven()) view()->setFrame({0, 0, width, 72});
    if (auto d = delegate()) d->SearchBarViewsearchBarTextDidEndEditing();
}

// The view grows before the delegate is told, so the delegate already finds the panel covered. The
// overlay moves up a little, to close with the backdrop's lower edge at 71 or 43.5.
void SearchBarViewController::searchBarTextDidBeginEditing(kit::SearchBar&) {
    PingbackService::sharedPingbackService()->doPingback_searchbox();
    view()->setFrame({0, 0, view()->bounds().width(), EditingHeight});
    myInputAccessoryView_->setFrame(overlayFrame(overlayTopEditing()));
    if (auto d = delegate()) d->SearchBarViewsearchBarTextDidBeginEditing();
}

// The delegate is told from within the first call, before the overlay moves. The overlay's new
// top, 72 or 44.5, is at or below the view's lower edge, so it is out of sight again.
void SearchBarViewController::searchBarTextDidEndEditing(kit::SearchBar&) {
    searchBarTextEndEdit();
    myInputAccessoryView_->setFrame(overlayFrame(overlayTopEnded()));
}

void SearchBarViewController::searchBarCancelButtonClicked(kit::SearchBar& searchBar) {
    searchBar.resignFirstResponder();
    PingbackService::sharedPingbackService()->doPingback_searchCancelbtn();
}

// Editing ends before the text is checked, so a blank query closes the keyboard too. For example,
// " sky " is passed on as "sky", while three spaces trim to nothing and lead to the message, with
// no report and no call to the delegate.
void SearchBarViewController::searchBarSearchButtonClicked(kit::SearchBar& searchBar) {
    searchBar.resignFirstResponder();
    auto word = kit::trimWhitespaceAndNewlines(searchBar.text());
    if (word.empty()) {
        WallpaperKWProgressHUD::showErrorWithStatus("请输入搜索内容。");
        return;
    }
    PingbackService::sharedPingbackService()->doPingback_searchBtnClick();
    if (auto d = delegate()) d->SearchBarGoSearch(word);
}

void SearchBarViewController::singTapHandler(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() != 1) return;
    searchbar_->resignFirstResponder();
}

}  // namespace talvex
