/*
 * Joins the two side panels to the wallpaper list: each panel reports a ListChoice through its
 * delegate method, and both end in showList, which reconfigures the one list instead of building
 * another. The search panel is made when the view loads, while setDefaultID makes the list and the
 * menu later, so the methods that may run in between check their pointers first. A starting search
 * or a pushed category also changes the menu's selection from here, without passing through
 * showList.
 */
#include "BaseViewController.h"

#include "AppNames.h"
#include "CatalogView/CatalogViewController.h"
#include "HTTPService/PingbackService.h"
#include "ImageListView_time/ImageListViewController.h"
#include "SearchView/SearchViewController.h"
#include "kit/base/Make.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"

namespace talvex {
namespace {

std::shared_ptr<kit::NavigationController> withHiddenBar(std::shared_ptr<kit::ViewController> root) {
    auto navigation = kit::make<kit::NavigationController>(std::move(root));
    navigation->setNavigationBarHidden(true);
    return navigation;
}

}  // namespace

void BaseViewController::viewDidLoad() {
    kit::SidePanelController::viewDidLoad();
    // The two large pictures the list's first build asks for (its background, shared with the panels,
    // and its header's placeholder) decode off the main thread while the category list comes.
    kit::Image::preloadNamed("testbg");
    kit::Image::preloadNamed("banner_placeholder");
    velkSearchVC_ = kit::make<SearchViewController>();
    velkSearchVC_->setDelegate(self<SearchViewControllerDelegate>());
    setLeftPanel(velkSearchVC_);
    setLeftFixedWidth(SideWidth);
    setRightFixedWidth(SideWidth);
    setBounceDuration(0.1);
    setMaximumAnimationDuration(0.25);
    kit::Application::shared().setStatusBarHidden(false);
    view()->setBackgroundColor(kit::Color::white());
}

void BaseViewController::setDefaultID(const std::string& id, const kit::Value& catalogArray,
                                      const std::string& catalogName) {
    // Every list's stored scroll position is dropped here, before the new list is built.
    kit::UserDefaults::standard().removeObjectForKey(kListPositionsKey);

    // The first entry with the id supplies the name; entries without a "cate_id" are passed over.
    // Without a match the name stays empty.
    std::string name = catalogName;
    if (name.empty() && catalogArray.is_array()) {
        for (const auto& entry : catalogArray) {
            if (kit::text(entry, "cate_id") != id) continue;
            name = kit::text(entry, "cate_name").value_or("");
            break;
        }
    }
    const ListChoice choice =
        id == kSearchListId ? ListChoice{ListKind::Search, "", name} : ListChoice::category(id, name);
    // The launch flag is handed over before showList, so the list already knows it when it takes
    // its first content.
    velkImageListVC_ = kit::make<ImageListViewController>();
    velkImageListVC_->setAppBegining(appBegining_);
    velkImageListVC_->showList(choice);
    setCenterPanel(withHiddenBar(velkImageListVC_));

    velkCatalogVC_ = kit::make<CatalogViewController>();
    velkCatalogVC_->setDelegate(self<CatalogViewControllerDelegate>());
    velkCatalogVC_->setListArray(catalogArray);
    if (choice.kind != ListKind::Search) {
        velkCatalogVC_->setDefaultID(choice.id);
    } else {
        // Needs velkCatalogVC_, assigned above. It marks the menu as deselected, which keeps the
        // menu's viewWillAppear from selecting a default row; the other branch gives it a row to
        // look for.
        SearchViewControllerDoSomeSearch();
    }
    setRightPanel(withHiddenBar(velkCatalogVC_));
}

void BaseViewController::SearchViewControllerDoSomeSearch() {
    if (!velkCatalogVC_) return;
    velkCatalogVC_->TableViewSelectNoneItem();
    velkCatalogVC_->TableViewDissmisToRooViewForShowItem("");
}

void BaseViewController::SearchViewControllerShowSearch(const ListChoice& choice) {
    showList(choice);
}

void BaseViewController::CatalogViewControllerShowCategory(const ListChoice& choice) {
    showList(choice);
}

void BaseViewController::showList(const ListChoice& choice) {
    if (!velkImageListVC_) return;
    // The position is saved first, while the list still stands on its old content. The loads are
    // cancelled before the new content is shown, since cancelling afterwards would also stop the
    // pictures just asked for.
    velkImageListVC_->ThisCateSaveScrollPosition();
    kit::ImageLoader::shared()->cancelAll();
    velkImageListVC_->showList(choice);
}

void BaseViewController::CatalogViewChangeSelectedItem(const std::string& cateId) {
    if (velkSearchVC_) velkSearchVC_->searchBarTextEndEdit();
    if (velkCatalogVC_) velkCatalogVC_->TableViewDissmisToRooViewForShowItem(cateId);
}

void BaseViewController::setAppBegining(bool beginning) {
    // Kept as well as passed on, because setDefaultID hands it to a list built later.
    appBegining_ = beginning;
    if (velkImageListVC_) velkImageListVC_->setAppBegining(beginning);
}

void BaseViewController::FlankbaySwapToLeft() {
    PingbackService::sharedPingbackService()->doPingback_slidetosearch();
}

void BaseViewController::FlankbaySwapToRight() {
    PingbackService::sharedPingbackService()->doPingback_slidetolist();
}

void BaseViewController::stylePanel(kit::View& panelView) {
    panelView.layer().setCornerRadius(0);
    panelView.setClipsToBounds(true);
}

}  // namespace talvex
