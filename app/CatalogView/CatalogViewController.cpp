/*
 * Shows the categories as a table and turns a tap into a delayed switch of the wallpaper list. A
 * tap widens the row's bar, hides the centre panel and schedules changeCatalogCenterWithDic, which
 * tells the delegate, brings the centre back and records the new id. nowShowID_ holds what the
 * list shows, switches_ the changes still waiting, and deselected_ says that no category is
 * current, as during a search. The frame can also move or clear the selection from outside, and
 * both ways cancel the waiting switches first. The entries and the default id have to be set
 * before the view appears for a row to be selected then.
 */
#include "CatalogViewController.h"

#include "BarPalette.h"
#include "CatalogView/CatalogTableViewCell.h"
#include "HTTPService/PingbackService.h"
#include "SettingView/SettingViewController.h"
#include "kit/base/Gb18030.h"
#include "kit/base/Make.h"
#include "kit/components/SidePanelController.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"

#include <algorithm>

namespace talvex {
namespace {

std::optional<std::string> cateIdOf(const kit::Value& entry) {
    return kit::text(entry, "cate_id");
}

}  // namespace

void CatalogViewController::init() {
    kit::ViewController::init();
    // The copy takes as many colours as colorArray_ holds, so kBarPalette must have at least that
    // many.
    std::copy_n(kBarPalette.begin(), colorArray_.size(), colorArray_.begin());
}

void CatalogViewController::setListArray(kit::Value array) {
    // Anything but an array becomes an empty one, so the row count is zero and the lookups by row
    // have nothing to walk.
    listArray_ = array.is_array() ? std::move(array) : kit::Value::array();
}

void CatalogViewController::setDefaultID(std::string id) {
    // Both ids start equal: a tap on the default row before any switch only brings the centre
    // panel back.
    defaultID_ = id;
    nowShowID_ = std::move(id);
}

void CatalogViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    auto frame = view()->frame();
    view()->setBackgroundColor(kit::Color::yellow());
    auto background = kit::make<kit::ImageView>(view()->bounds());
    background->setImage(kit::Image::named("testbg"));
    view()->addSubview(background);

    catalogListTableview_ =
        kit::make<kit::TableView>(kit::Rect{0, 0, frame.width(), frame.height()}, kit::TableViewStyle::Plain);
    catalogListTableview_->setDataSource(self<kit::TableViewDataSource>());
    catalogListTableview_->setDelegate(self<kit::TableViewDelegate>());
    // The panel's width settles after loading (and grows while the centre panel is hidden).
    catalogListTableview_->setAutoresizingMask(kit::AutoresizingFlexibleWidth |
                                               kit::AutoresizingFlexibleHeight);
    catalogListTableview_->setBackgroundColor(kit::Color::clear());
    catalogListTableview_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    if (kit::Device::currentDevice().fromSeven()) catalogListTableview_->setContentInset({1, 0, 0, 0});
    view()->addSubview(catalogListTableview_);

    initSettingButtonView();
}

void CatalogViewController::initSettingButtonView() {
    float width = view()->frame().width();
    settingButton_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    bool version7 = kit::Device::currentDevice().fromSeven();
    if (version7) {
        settingButton_->setFrame({width - 90, -33, 100, 120});
    } else {
        settingButton_->setFrame({width - 65, -16, 56, 67});
    }
    settingButton_->setImage(kit::Image::named(version7 ? "setting-btn_7" : "setting-btn"),
                             kit::ControlStateNormal);
    settingButton_->setImage(kit::Image::named(version7 ? "setting-btn_h_7" : "setting-btn_h"),
                             kit::ControlStateHighlighted);
    settingButton_->addTarget(self<CatalogViewController>(), &CatalogViewController::settingBtnClick,
                              kit::ControlEventTouchUpInside);
    view()->addSubview(settingButton_);
}

void CatalogViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // After a search has cleared the selection, appearing again must not bring the default row
    // back.
    if (deselected_ || listArray_.empty()) return;
    auto selected = catalogListTableview_->indexPathForSelectedRow();
    if (!selected) {
        // The default counts only while the table has no selection of its own. An id that no entry
        // carries marks the menu as deselected, so later appearances stop looking for it.
        auto row = rowOfCategory(defaultID_);
        if (!row) {
            deselected_ = true;
            return;
        }
        selected = kit::IndexPath{0, *row};
    }
    // The row was looked up before the reload and is selected after it, so the selection does not
    // depend on what the reload leaves.
    catalogListTableview_->reloadData();
    catalogListTableview_->selectRowAtIndexPath(selected, false);
}

int CatalogViewController::numberOfRowsInSection(kit::TableView&, int) {
    return int(listArray_.size());
}

std::optional<float> CatalogViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return CatalogTableViewCell::RowHeight;
}

// A dequeued cell still carries another row's look, so colour, title and hairline are set on each
// call, and the bar too except in the case noted below.
std::shared_ptr<kit::TableViewCell> CatalogViewController::cellForRowAtIndexPath(
    kit::TableView& tableView, const kit::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CatalogTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(CellIdentifier));
    if (!cell) {
        cell = kit::make<CatalogTableViewCell>(kit::TableViewCellStyle::Subtitle, CellIdentifier);
        cell->setFrame({0, 0, view()->frame().width(), CatalogTableViewCell::RowHeight});
    }
    auto selected = tableView.indexPathForSelectedRow();
    bool isSelected = selected && *selected == indexPath;
    // While the selection is cleared the selected row's bar keeps what it had.
    if (!isSelected || !deselected_) placeBar(*cell, isSelected, false);
    // The colours repeat by remainder: the row just after the last colour starts again with the
    // first.
    cell->setAnimationBackgroundColor(colorArray_[std::size_t(indexPath.row) % colorArray_.size()]);

    // A name whose escapes do not decode gives a row without a title.
    auto name = kit::text(kit::get(listArray_, std::size_t(indexPath.row)), "cate_name");
    cell->titleLabel()->setText(name ? kit::Gb18030::unescape(*name).value_or("") : "");
    // Only the first row shows its hairline, and only from version 7 on; the other rows hide
    // theirs by alpha.
    cell->lineView()->setAlpha(kit::Device::currentDevice().fromSeven() && indexPath.row == 0 ? 1 : 0);
    return cell;
}

// Where the table has no cell for the row nothing moves; cellForRowAtIndexPath places the bar when
// it next builds that row.
void CatalogViewController::moveBar(int row, bool full, bool animated) {
    if (auto cell = std::dynamic_pointer_cast<CatalogTableViewCell>(
            catalogListTableview_->cellForRowAtIndexPath({0, row})))
        placeBar(*cell, full, animated);
}

void CatalogViewController::placeBar(CatalogTableViewCell& cell, bool full, bool animated) {
    // The bar lives in the content view, which takes the row's width only at the row's next layout; the
    // autoresizing carries the bar along then, and while the centre panel is hidden and the rows widen.
    kit::Size size{cell.contentView()->bounds().width(), CatalogTableViewCell::RowHeight};
    // With a content width of 270 the full bar covers 0 to 270, the narrow one 260 to 270.
    kit::Rect frame = full ? kit::Rect{0, 0, size.width, size.height}
                           : kit::Rect{size.width - CatalogTableViewCell::BarWidth, 0,
                                       CatalogTableViewCell::BarWidth, size.height};
    auto bar = cell.bgview();
    // The full bar stretches with the row, while the narrow one keeps its width and gives way on
    // its left, so it stays at the right edge.
    bar->setAutoresizingMask(full ? kit::AutoresizingFlexibleWidth : kit::AutoresizingFlexibleLeftMargin);
    if (!animated) {
        bar->setFrame(frame);
        return;
    }
    kit::View::animate(BarDuration, 0, kit::AnimationOptionCurveEaseOut, [&] { bar->setFrame(frame); });
}

// Sorts a tap into three cases after the bar and the usage report: a repeat of the last waiting
// row, a return to what the list shows, or a new switch. Suppose the list shows "3": tapping "5"
// and at once "5" again schedules one switch, tapping "5", "7", "5" schedules three times, and
// tapping "3" while they wait cancels them and brings the centre panel back.
void CatalogViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    moveBar(indexPath.row, true, true);
    const kit::Value& entry = kit::get(listArray_, std::size_t(indexPath.row));
    auto cateId = cateIdOf(entry);
    PingbackService::sharedPingbackService()->doPingback_cate(cateId);

    // Another tap on the row whose switch waits last lets that switch run at its time.
    if (switches_.isWaiting() && cateId == lastWaitingId_) return;

    auto container = kit::SidePanelController::sidePanelController(*this);
    if (cateId && *cateId == nowShowID_) {
        // Back to what the list shows: the switches still waiting would leave it elsewhere.
        switches_.cancelAll();
        if (container) container->showCenterPanelAnimated(true);
        return;
    }
    // The centre stays hidden while the switch waits; changeCatalogCenterWithDic shows it again
    // once the delegate has been told.
    if (container) container->setCenterPanelHidden(true, true, HideDuration);
    switches_.schedule(self<CatalogViewController>(), &CatalogViewController::changeCatalogCenterWithDic,
                       ListChoice::category(cateId.value_or(""), kit::text(entry, "cate_name").value_or("")));
    // Compared only while a switch is waiting, so cancelling the switches need not clear it.
    lastWaitingId_ = cateId;
}

void CatalogViewController::didDeselectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    moveBar(indexPath.row, false, true);
}

// Runs when a scheduled switch comes due. nowShowID_ changes here and not at the tap, so until
// then a tap on the old category still counts as a return to it.
void CatalogViewController::changeCatalogCenterWithDic(const ListChoice& choice) {
    if (auto d = delegate()) d->CatalogViewControllerShowCategory(choice);
    if (auto container = kit::SidePanelController::sidePanelController(*this))
        container->showCenterPanelAnimated(true);
    deselected_ = false;
    nowShowID_ = choice.id;
}

void CatalogViewController::settingBtnClick() {
    PingbackService::sharedPingbackService()->doPingback_setconfig();
    settingVC_ = kit::make<SettingViewController>();
    // Kept as a member so that TableViewDissmisToRooViewForShowItem can tell the settings screen
    // from other presented screens.
    tempSettingNav_ = kit::make<kit::NavigationController>(settingVC_);
    tempSettingNav_->setModalTransitionStyle(kit::ModalTransitionStyle::CoverVertical);
    tempSettingNav_->setModalPresentationStyle(kit::ModalPresentationStyle::FullScreen);
    tempSettingNav_->setModalInPopover(true);
    tempSettingNav_->setNavigationBarHidden(true);
    auto frame = view()->frame();
    tempSettingNav_->view()->setFrame({0, 0, frame.width(), frame.height()});
    // Version 6.0 itself still takes the modal call; 6.1 already takes the other one.
    if (kit::Device::currentDevice().systemVersionNumber() <= 6.0) {
        presentModalViewController(tempSettingNav_, true);
    } else {
        presentViewController(tempSettingNav_, true);
    }
}

void CatalogViewController::TableViewSelectNoneItem() {
    // A switch still waiting would otherwise replace the search's list with a category.
    switches_.cancelAll();
    if (catalogListTableview_) {
        // The row is read before it is deselected, since moveBar needs its number to narrow the
        // bar.
        if (auto selected = catalogListTableview_->indexPathForSelectedRow()) {
            catalogListTableview_->deselectRowAtIndexPath(*selected, true);
            moveBar(selected->row, false, true);
        }
    }
    deselected_ = true;
    // With no id recorded, a tap on the category shown before the search schedules a switch
    // instead of merely returning to the centre.
    nowShowID_.clear();
}

void CatalogViewController::TableViewDissmisToRooViewForShowItem(const std::string& cateId) {
    // Only the settings screen is closed here: other screens presented over the frame (the browser)
    // close themselves.
    auto presented = presentedViewController();
    // The null test comes first: before the settings were ever opened tempSettingNav_ is null too,
    // and the two would compare equal.
    if (!presented || presented != tempSettingNav_) {
        if (!cateId.empty()) TableViewSelectItem(cateId);
        return;
    }
    // A screen that the settings have presented themselves is closed before them.
    if (presented->presentedViewController()) presented->dismissViewControllerAnimated(false);
    std::weak_ptr<CatalogViewController> weak = self<CatalogViewController>();
    // The row is selected only once the settings are gone. The menu is held weakly, so if it has
    // gone by then nothing is selected; an empty id just closes the settings.
    presented->dismissViewControllerAnimated(false, [weak, cateId] {
        auto menu = weak.lock();
        if (menu && !cateId.empty()) menu->TableViewSelectItem(cateId);
    });
}

void CatalogViewController::TableViewSelectItem(const std::string& cateId) {
    switches_.cancelAll();
    // Recorded even before the table exists: viewWillAppear then finds the row through defaultID_,
    // as deselected_ is cleared below. Since nowShowID_ changes too, a tap on this row only
    // returns to the centre.
    defaultID_ = cateId;
    nowShowID_ = cateId;
    if (catalogListTableview_) {
        if (auto row = rowOfCategory(cateId)) {
            catalogListTableview_->reloadData();
            catalogListTableview_->selectRowAtIndexPath(kit::IndexPath{0, *row}, false);
        }
    }
    deselected_ = false;
}

// The first entry wins when an id occurs twice. An entry without a "cate_id" matches nothing, not
// even an empty cateId, because an empty optional never equals a string.
std::optional<int> CatalogViewController::rowOfCategory(const std::string& cateId) const {
    for (std::size_t row = 0; row < listArray_.size(); ++row)
        if (cateIdOf(listArray_[row]) == cateId) return int(row);
    return {};
}

}  // namespace talvex
