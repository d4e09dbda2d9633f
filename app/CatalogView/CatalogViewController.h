#pragma once

#include "CatalogView/CatalogViewControllerDelegate.h"
#include "DelayedListSwitch.h"
#include "kit/base/Color.h"
#include "kit/base/Value.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/ViewController.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class NavigationController;
class TableView;
}  // namespace kit

namespace talvex {

class CatalogTableViewCell;
class SettingViewController;

// The category menu in the frame's right panel: one coloured row per category and a settings button.
// A tapped row is reported, the centre panel hides for a moment and the delegate (the frame) switches
// the centre list to that category. The frame drives the selection when the list changes from elsewhere (a
// search clears it, a pushed category selects its row). Until the menu's view has loaded, its operations
// change only its fields; the first showing selects the row of defaultID.
class CatalogViewController : public kit::ViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
  public:
    static constexpr const char* CellIdentifier = "MenuItemCell";
    // The centre panel hides over this when a row is tapped, and the list switches this long after.
    static constexpr double HideDuration = 0.2;
    static constexpr double SwitchDelay = 0.35;
    static constexpr double BarDuration = 0.5;

    void init() override;

    std::shared_ptr<CatalogViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CatalogViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    const kit::Value& listArray() const { return listArray_; }
    void setListArray(kit::Value array);
    const std::string& defaultID() const { return defaultID_; }
    // Also what the centre list shows as far as the menu knows.
    void setDefaultID(std::string id);
    const std::string& nowShowID() const { return nowShowID_; }
    bool deselected() const { return deselected_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    std::optional<float> heightForRowAtIndexPath(kit::TableView& tableView,
                                                 const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

    // Has the delegate switch the centre list to choice and brings the centre panel back.
    void changeCatalogCenterWithDic(const ListChoice& choice);
    void initSettingButtonView();
    void settingBtnClick();
    // A search: no row selected, nothing shown as far as the menu knows.
    void TableViewSelectNoneItem();
    // Closes the settings screen (and what it presents) without animation, then selects cateId's row
    // unless cateId is empty.
    void TableViewDissmisToRooViewForShowItem(const std::string& cateId);
    void TableViewSelectItem(const std::string& cateId);

    const std::shared_ptr<kit::TableView>& catalogListTableview() const { return catalogListTableview_; }
    const std::shared_ptr<kit::Button>& settingButton() const { return settingButton_; }
    const std::shared_ptr<SettingViewController>& settingVC() const { return settingVC_; }
    const std::shared_ptr<kit::NavigationController>& tempSettingNav() const { return tempSettingNav_; }

  private:
    std::optional<int> rowOfCategory(const std::string& cateId) const;
    void moveBar(int row, bool full, bool animated);
    void placeBar(CatalogTableViewCell& cell, bool full, bool animated);

    std::shared_ptr<kit::TableView> catalogListTableview_;
    std::shared_ptr<SettingViewController> settingVC_;
    std::string defaultID_;
    std::string nowShowID_;
    kit::Value listArray_ = kit::Value::array();
    std::array<kit::Color, 8> colorArray_{};
    bool deselected_ = false;
    std::shared_ptr<kit::NavigationController> tempSettingNav_;
    std::shared_ptr<kit::Button> settingButton_;
    DelayedListSwitch switches_{SwitchDelay};
    // The category of the switch that waits last.
    std::optional<std::string> lastWaitingId_;
    std::weak_ptr<CatalogViewControllerDelegate> delegate_;
};

}  // namespace talvex
