#pragma once

#include "DelayedListSwitch.h"
#include "SearchView/SearchBarViewControllerDelegate.h"
#include "SearchView/SearchDataErrorViewControllerDelegate.h"
#include "SearchView/SearchViewControllerDelegate.h"
#include "SearchView/defautRecommendTableViewCell1Delegate.h"
#include "WallpaperModel/WallpaperModelDelegrate.h"
#include "kit/base/Value.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <string>

namespace kit {
class ImageView;
struct Notification;
class TableView;
}  // namespace kit

namespace talvex {

class SearchBarViewController;
class SearchDataErrorViewController;
class WallpaperModel;

// The search panel, the frame's left panel: the search bar over a table of editor-recommended words,
// each shown as a picture. A typed word or a tapped picture has the delegate (the frame) turn the
// centre list into that word's search result. The words are asked for when the panel is made, whenever the
// application comes back to the foreground and from the error panel laid over the table when none can be had.
// Its background picture is put in when the panel first appears (the frame preloads it).
class SearchViewController : public kit::ViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate,
                             public WallpaperModelDelegrate,
                             public defautRecommendTableViewCell1Delegate,
                             public SearchBarViewControllerDelegate,
                             public SearchDataErrorViewControllerDelegate {
  public:
    static constexpr const char* ReuseIdentifier = "EditorRecommendCell";
    // How long the list takes to slide away and back while the field is edited.
    static constexpr double EditingSlideDuration = 0.3;
    // A tapped picture hides the list over HideDuration and searches after SearchDelay.
    static constexpr double HideDuration = 0.2;
    static constexpr double SearchDelay = 0.35;

    void init() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<SearchViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Ends the typing state: the field gives up the keyboard and the bar goes back to rest.
    void searchBarTextEndEdit();
    // Escape presses the search bar's cancel button.
    bool accessibilityPerformEscape() override;

    // The recommended words, or their failure.
    void WallpaperModelGetSearchRecommondWordComplete(const kit::Value& answer) override;
    void WallpaperModelGetSearchRecommondWordError() override;

    void SearchBarGoSearch(const std::string& word) override;
    void SearchBarViewsearchBarTextDidBeginEditing() override;
    void SearchBarViewsearchBarTextDidEndEditing() override;

    void SearchDataErrorViewOnClick() override;
    void SearchDataErrorViewRefreshBtnOnClick() override;

    void defautRecommendTableViewCell1OnClick(const std::string& word, const std::string& id) override;
    // Has the delegate make the centre list the search result of choice, and shows it.
    void changeCatalogCenterWithDic(const ListChoice& choice);

    void scrollViewWillBeginDragging(kit::ScrollView& scrollView) override;
    void applicationDidBecomeActive();

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    std::optional<float> heightForRowAtIndexPath(kit::TableView& tableView,
                                                 const kit::IndexPath& indexPath) override;
    std::optional<float> heightForHeaderInSection(kit::TableView& tableView, int section) override;
    std::optional<float> heightForFooterInSection(kit::TableView& tableView, int section) override;

    const std::shared_ptr<SearchBarViewController>& searchBarVC() const { return searchBarVC_; }
    const std::shared_ptr<kit::TableView>& listTable() const { return listTable_; }
    const std::shared_ptr<WallpaperModel>& wallpaperModel() const { return wallpaperModel_; }
    const kit::Value& dataDic() const { return dataDic_; }
    const kit::Value& searchImageArray() const { return searchImageArray_; }
    const std::shared_ptr<SearchDataErrorViewController>& searchDataErrorVC() const {
        return searchDataErrorVC_;
    }
    bool isRefresh() const { return isRefresh_; }

  private:
    bool errorPanelShown() const;
    void hideKeyboard();

    std::shared_ptr<kit::ImageView> background_;
    std::shared_ptr<SearchBarViewController> searchBarVC_;
    std::shared_ptr<kit::TableView> listTable_;
    std::shared_ptr<WallpaperModel> wallpaperModel_;
    kit::Value dataDic_ = kit::Value::object();
    kit::Value searchImageArray_ = kit::Value::array();
    std::shared_ptr<SearchDataErrorViewController> searchDataErrorVC_;
    bool isRefresh_ = false;
    DelayedListSwitch switches_{SearchDelay};
    std::weak_ptr<SearchViewControllerDelegate> delegate_;
};

}  // namespace talvex
