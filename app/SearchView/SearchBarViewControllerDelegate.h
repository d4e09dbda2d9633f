#pragma once

#include <string>

namespace talvex {

// What the search bar tells the search panel.
class SearchBarViewControllerDelegate {
  public:
    virtual ~SearchBarViewControllerDelegate() = default;

    // The user asked for a search of word, already trimmed and never empty.
    virtual void SearchBarGoSearch(const std::string& /*word*/) {}
    // Editing has begun: the bar's view now covers the panel.
    virtual void SearchBarViewsearchBarTextDidBeginEditing() {}
    // The bar's view is back at its resting height.
    virtual void SearchBarViewsearchBarTextDidEndEditing() {}
};

}  // namespace talvex
