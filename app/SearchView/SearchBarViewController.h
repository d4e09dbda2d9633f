#pragma once

#include "SearchView/SearchBarViewControllerDelegate.h"
#include "kit/ui/SearchBarDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>

namespace kit {
class GestureRecognizer;
class View;
}  // namespace kit

namespace talvex {

class VelkUISearchBar;

// The search field at the top of the search panel. At rest its view is as high as the bar and clips the
// overlay lying under it; while the field is edited the view grows over the whole panel, so the
// overlay dims the panel and a tap on it ends the editing. Queries are trimmed before they are handed
// on; a blank one is refused with a message.
class SearchBarViewController : public kit::ViewController, public kit::SearchBarDelegate {
  public:
    // The view's height while the field is edited: taller than any screen.
    static constexpr float EditingHeight = 1136;

    void init() override;

    // Puts the view back to its resting height and tells the delegate; the field's editing and the
    // keyboard are left as they are.
    void searchBarTextEndEdit();

    void searchBarTextDidBeginEditing(kit::SearchBar& searchBar) override;
    void searchBarTextDidEndEditing(kit::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(kit::SearchBar& searchBar) override;
    void searchBarSearchButtonClicked(kit::SearchBar& searchBar) override;
    void singTapHandler(kit::GestureRecognizer& recognizer);

    const std::shared_ptr<VelkUISearchBar>& searchbar() const { return searchbar_; }
    void setSearchbar(std::shared_ptr<VelkUISearchBar> searchbar) { searchbar_ = std::move(searchbar); }
    const std::shared_ptr<kit::View>& myInputAccessoryView() const { return myInputAccessoryView_; }
    void setMyInputAccessoryView(std::shared_ptr<kit::View> view) { myInputAccessoryView_ = std::move(view); }
    std::shared_ptr<SearchBarViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

  private:
    std::shared_ptr<VelkUISearchBar> searchbar_;
    std::shared_ptr<kit::View> myInputAccessoryView_;
    std::weak_ptr<SearchBarViewControllerDelegate> delegate_;
};

}  // namespace talvex
