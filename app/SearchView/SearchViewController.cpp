/*
 * Shows a table of recommended words under a search bar and turns a typed or tapped word into a
 * search in the centre panel. The word list is requested at loading, on refresh and whenever the
 * application becomes active; the model answers through a success or an error callback, which
 * fills the table or lays an error panel over it. Both kinds of search end in
 * changeCatalogCenterWithDic, which hands the choice to the delegate and brings the centre panel
 * back. Editing slides that panel away and the end of editing returns it.
 */
#include "SearchView/SearchViewController.h"

#include "AppNames.h"
#include "HTTPService/PingbackService.h"
#include "SearchView/SearchBarView/VelkUISearchBar.h"
#include "SearchView/SearchBarViewController.h"
#include "SearchView/SearchDataErrorViewController.h"
#include "SearchView/VelkUIImageView.h"
#include "SearchView/defautRecommendTableViewCell1.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/Make.h"
#include "kit/components/ImageLoader.h"
#include "kit/components/SidePanelController.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableView.h"

namespace talvex {
namespace {

// The height kept free for the search bar above the first row.
float barHeight() {
    return kit::Device::currentDevice().fromSeven() ? 71 : 43.5f;
}

// The rows of an answer: the array "recommend" within "recommend", without entries that are not
// dictionaries; none when the answer holds no such array.
std::optional<kit::Value> rowsOf(const kit::Value& answer) {
    const kit::Value& rows = kit::get(kit::get(answer, "recommend"), "recommend");
    // No array and an empty array differ for the caller: the first keeps the rows it has, the
    // second empties the table. An array holding one dictionary and the number 5 gives one row.
    if (!rows.is_array()) return std::nullopt;
    kit::Value kept = kit::Value::array();
    for (const auto& row : rows)
        if (row.is_object()) kept.push_back(row);
    return kept;
}

}  // namespace

void SearchViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Set on the first appearance rather than while building; later appearances find the picture
    // in place and skip the lookup.
    if (!background_->image()) background_->setImage(kit::Image::named("testbg"));
}

void SearchViewController::init() {
    ViewController::init();
    view()->setBackgroundColor(kit::Color::white());
    const kit::Rect bounds = view()->bounds();

    // Views added later lie on top: background, then table, then search bar.
    background_ = kit::make<kit::ImageView>(bounds);
    view()->addSubview(background_);

    listTable_ = kit::make<kit::TableView>(kit::Rect{0, 0, bounds.width(), bounds.height() + 2},
                                           kit::TableViewStyle::Grouped);
    // The table runs under the bar, and the inset makes its first row rest below it, at 71 or
    // 43.5, while rows can still scroll up behind the bar.
    listTable_->setContentInset({barHeight(), 0, 0, 0});
    // An empty view replaces the grouped style's own backdrop, which would otherwise cover the
    // background picture.
    listTable_->setBackgroundView(kit::make<kit::View>());
    listTable_->setBackgroundColor(kit::Color::clear());
    listTable_->setSeparatorColor(kit::Color::clear());
    listTable_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    listTable_->setDataSource(self<kit::TableViewDataSource>());
    listTable_->setDelegate(self<kit::TableViewDelegate>());
    view()->addSubview(listTable_);

    searchBarVC_ = kit::make<SearchBarViewController>();
    searchBarVC_->setDelegate(self<SearchBarViewControllerDelegate>());
    view()->addSubview(searchBarVC_->view());

    wallpaperModel_ = kit::make<WallpaperModel>();
    wallpaperModel_->setDelegrate(self<WallpaperModelDelegrate>());

    // Both are set before the request goes out, so that even an answer arriving at once isn't
    // overwritten, and the table counts zero rows until then.
    dataDic_ = kit::Value::object();
    searchImageArray_ = kit::Value::array();
    wallpaperModel_->wallpaperSearchRecommmondWordListData();
    kit::NotificationCenter::defaultCenter().addObserver(self<SearchViewController>(),
                                                         &SearchViewController::applicationDidBecomeActive,
                                                         kDidBecomeActiveNotification);
}

bool SearchViewController::accessibilityPerformEscape() {
    return searchBarVC_->searchbar()->accessibilityPerformEscape();
}

// Works whether or not the field is being edited; in both cases the bar's view ends at its resting
// height and the delegate calls that bring back the centre panel are made.
void SearchViewController::searchBarTextEndEdit() {
    // Giving up the keyboard ends the editing the usual way, which puts the bar back to rest.
    if (searchBarVC_->searchbar()->isFirstResponder())
        hideKeyboard();
    else
        searchBarVC_->searchBarTextEndEdit();
}

void SearchViewController::hideKeyboard() {
    searchBarVC_->searchbar()->resignFirstResponder();
}

// ---- The recommended words

void SearchViewController::WallpaperModelGetSearchRecommondWordComplete(const kit::Value& answer) {
    dataDic_ = answer;
    // An answer without a row array leaves the earlier rows standing.
    if (auto rows = rowsOf(answer)) searchImageArray_ = std::move(*rows);
    listTable_->reloadData();
    if (errorPanelShown()) searchDataErrorVC_->view()->removeFromSuperview();
    // Only a refresh asked for by button is confirmed with a message. The requests made at loading
    // and on activation succeed silently.
    if (isRefresh_) {
        WallpaperKWProgressHUD::showSuccessWithStatus("请求成功。");
        isRefresh_ = false;
    }
}

void SearchViewController::WallpaperModelGetSearchRecommondWordError() {
    // Closes the loading message that a refresh put up.
    WallpaperKWProgressHUD::dismiss();
    // The panel is made at the first failure and kept, so later failures only put its view back.
    if (!searchDataErrorVC_) {
        searchDataErrorVC_ = kit::make<SearchDataErrorViewController>();
        const kit::Rect bounds = view()->bounds();
        searchDataErrorVC_->view()->setFrame({0, 50, bounds.width(), bounds.height()});
        searchDataErrorVC_->setDelegate(self<SearchDataErrorViewControllerDelegate>());
    }
    if (!errorPanelShown()) {
        view()->addSubview(searchDataErrorVC_->view());
        // The error panel starts at 50, while the bar's view reaches down to 72 from system 7 on.
        // Newly added, the panel would cover the lower 22 points of the bar, so the bar is raised
        // again.
        view()->bringSubviewToFront(searchBarVC_->view());
    }
    // Cleared here too, or the next silent request to succeed would show the success message.
    isRefresh_ = false;
}

// The panel outlives its removal from the screen, so having one isn't enough: its view must also
// have a superview.
bool SearchViewController::errorPanelShown() const {
    return searchDataErrorVC_ && searchDataErrorVC_->view()->superview();
}

void SearchViewController::SearchDataErrorViewOnClick() {
    hideKeyboard();
}

void SearchViewController::SearchDataErrorViewRefreshBtnOnClick() {
    // Set before the request, since the callbacks read and clear it.
    isRefresh_ = true;
    WallpaperKWProgressHUD::showWithStatus("加载中...", kit::ProgressHUDMaskTypeBlack);
    wallpaperModel_->wallpaperSearchRecommmondWordListData();
}

void SearchViewController::applicationDidBecomeActive() {
    wallpaperModel_->wallpaperSearchRecommmondWordListData();
}

// ---- Typing and searching

void SearchViewController::SearchBarViewsearchBarTextDidBeginEditing() {
    // There is no container when this controller isn't inside a side panel; the slide is then
    // skipped.
    if (auto container = kit::SidePanelController::sidePanelController(*this))
        container->setCenterPanelHidden(true, true, EditingSlideDuration);
}

void SearchViewController::SearchBarViewsearchBarTextDidEndEditing() {
    if (auto container = kit::SidePanelController::sidePanelController(*this))
        container->setCenterPanelHidden(false, true, EditingSlideDuration);
}

void SearchViewController::scrollViewWillBeginDragging(kit::ScrollView&) {
    hideKeyboard();
}

void SearchViewController::SearchBarGoSearch(const std::string& word) {
    if (auto d = delegate()) d->SearchViewControllerDoSomeSearch();
    // Drops the image loads still under way in the shared loader, before the new search starts its
    // own.
    kit::ImageLoader::shared()->cancelAll();
    changeCatalogCenterWithDic({ListKind::Search, "", word});
}

void SearchViewController::defautRecommendTableViewCell1OnClick(const std::string& word,
                                                                const std::string& id) {
    if (auto d = delegate()) d->SearchViewControllerDoSomeSearch();
    kit::ImageLoader::shared()->cancelAll();
    PingbackService::sharedPingbackService()->doPingback_editorrecommend(id);
    if (auto container = kit::SidePanelController::sidePanelController(*this))
        container->setCenterPanelHidden(true, true, HideDuration);
    // Unlike a typed search, which switches at once, this one first starts sliding the centre
    // panel out and leaves the switch to switches_. The choice carries the word's id along with
    // the word.
    switches_.schedule(self<SearchViewController>(), &SearchViewController::changeCatalogCenterWithDic,
                       {ListKind::Search, id, word});
}

void SearchViewController::changeCatalogCenterWithDic(const ListChoice& choice) {
    auto container = kit::SidePanelController::sidePanelController(*this);
    // Without a container nothing happens at all: the delegate isn't told of the choice either.
    if (!container) return;
    // The delegate gets the choice before the panel slides in, so it can change the content first.
    if (auto d = delegate()) d->SearchViewControllerShowSearch(choice);
    container->showCenterPanelAnimated(true);
}

// ---- The table

int SearchViewController::numberOfRowsInSection(kit::TableView&, int section) {
    return section == 0 ? int(searchImageArray_.size()) : 0;
}

std::shared_ptr<kit::TableViewCell> SearchViewController::cellForRowAtIndexPath(
    kit::TableView& tableView, const kit::IndexPath& indexPath) {
    // A reused cell still holds its former word, so picture, word, id and delegate are set below
    // for new and reused cells alike.
    auto cell = std::dynamic_pointer_cast<defautRecommendTableViewCell1>(
        tableView.dequeueReusableCellWithIdentifier(ReuseIdentifier));
    if (!cell) {
        cell = kit::make<defautRecommendTableViewCell1>(kit::TableViewCellStyle::Subtitle, ReuseIdentifier);
        cell->setIndentationWidth(0);
    }
    const kit::Value& row = kit::get(searchImageArray_, std::size_t(indexPath.row));
    // The address is the answer's root_site directly followed by the row's pic, with no separator
    // added: "R/" and "a.jpg" give "R/a.jpg". The named picture stands in until the load is done.
    kit::ImageLoader::shared()->setImageWithURL(cell->velkImageview(),
                                                kit::textOf(dataDic_, "root_site") + kit::textOf(row, "pic"),
                                                kit::Image::named("searchimage"));
    cell->setSearchWord(kit::textOf(row, "name"));
    cell->setSearchID(kit::textOf(row, "id"));
    cell->setDelegate(self<defautRecommendTableViewCell1Delegate>());
    return cell;
}

std::optional<float> SearchViewController::heightForRowAtIndexPath(kit::TableView&,
                                                                   const kit::IndexPath& indexPath) {
    // Before system 7 the very first row is one point lower than the others, 110 against 111.
    if (indexPath.section == 0 && indexPath.row == 0)
        return kit::Device::currentDevice().fromSeven() ? 111 : 110;
    return 111;
}

// One point here and in the footer keeps the grouped style from adding its taller default gaps
// around the rows.
std::optional<float> SearchViewController::heightForHeaderInSection(kit::TableView&, int) {
    return 1;
}

std::optional<float> SearchViewController::heightForFooterInSection(kit::TableView&, int) {
    return 1;
}

}  // namespace talvex
