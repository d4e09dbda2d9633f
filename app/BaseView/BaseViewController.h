#pragma once

#include "CatalogView/CatalogViewControllerDelegate.h"
#include "ListChoice.h"
#include "SearchView/SearchViewControllerDelegate.h"
#include "kit/base/Value.h"
#include "kit/components/SidePanelController.h"

#include <memory>
#include <string>

namespace talvex {

class CatalogViewController;
class ImageListViewController;
class SearchViewController;

// The root screen: the search panel on the left, the one wallpaper list in the centre and the
// category menu on the right, both side panels 270 points wide. The left panel exists from the view's
// loading on; the centre and right panels are built once, when the category list has arrived. The
// side panels say what the list is to show; the frame reconfigures it.
class BaseViewController : public kit::SidePanelController,
                           public SearchViewControllerDelegate,
                           public CatalogViewControllerDelegate {
  public:
    static constexpr float SideWidth = 270;

    void viewDidLoad() override;

    // Builds the list for id ("200" the daily list, "-999" a search for name, any other a category)
    // and the menu over array; an empty name takes the category's own name from array.
    void setDefaultID(const std::string& id, const kit::Value& catalogArray, const std::string& catalogName);

    // A search starts: the menu selects nothing and an open settings screen closes.
    void SearchViewControllerDoSomeSearch() override;
    // The list keeps its position for the category it leaves and starts afresh on the new content.
    void SearchViewControllerShowSearch(const ListChoice& choice) override;
    void CatalogViewControllerShowCategory(const ListChoice& choice) override;
    // A pushed category: typing ends, an open settings screen closes and the menu selects cateId.
    void CatalogViewChangeSelectedItem(const std::string& cateId);

    // From the launch until the cover has faded; handed to the list.
    void setAppBegining(bool beginning);

    void FlankbaySwapToLeft() override;
    void FlankbaySwapToRight() override;
    void stylePanel(kit::View& panelView) override;

    const std::shared_ptr<ImageListViewController>& velkImageListVC() const { return velkImageListVC_; }
    const std::shared_ptr<CatalogViewController>& velkCatalogVC() const { return velkCatalogVC_; }
    const std::shared_ptr<SearchViewController>& velkSearchVC() const { return velkSearchVC_; }

  private:
    // The list keeps its position for what it showed; the pictures it was loading go.
    void showList(const ListChoice& choice);

    std::shared_ptr<ImageListViewController> velkImageListVC_;
    std::shared_ptr<CatalogViewController> velkCatalogVC_;
    std::shared_ptr<SearchViewController> velkSearchVC_;
    bool appBegining_ = false;
};

}  // namespace talvex
