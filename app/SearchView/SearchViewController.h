#pragma once

#include "SearchView/SearchViewControllerDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>

namespace talvex {

// The search panel, the frame's left panel.
class SearchViewController : public kit::ViewController {
  public:
    std::shared_ptr<SearchViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Ends the typing state: the centre panel, hidden while the user types, comes back (0.3 s).
    void searchBarTextEndEdit();

    void viewDidLoad() override;

  private:
    std::weak_ptr<SearchViewControllerDelegate> delegate_;
};

}  // namespace talvex
