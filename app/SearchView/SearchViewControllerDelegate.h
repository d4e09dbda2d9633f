#pragma once

#include <string>

namespace talvex {

// What the search panel tells its delegate, the frame that owns the centre list.
class SearchViewControllerDelegate {
  public:
    virtual ~SearchViewControllerDelegate() = default;

    // First thing when the user starts a search, before the panel switches the centre list.
    virtual void SearchViewControllerDoSomeSearch() {}
    // The centre list is to show the search result of word (id: the recommended word's, or empty).
    virtual void SearchViewControllerShowSearch(const std::string& /*word*/, const std::string& /*id*/) {}
};

}  // namespace talvex
