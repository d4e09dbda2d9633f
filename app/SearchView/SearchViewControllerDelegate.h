#pragma once

#include "ListChoice.h"

namespace talvex {

// What the search panel tells its delegate, the frame that owns the centre list.
class SearchViewControllerDelegate {
  public:
    virtual ~SearchViewControllerDelegate() = default;

    // First thing when the user starts a search, before the panel switches the centre list.
    virtual void SearchViewControllerDoSomeSearch() {}
    // The centre list is to show the search result of a word (its id: the recommended word's, or empty).
    virtual void SearchViewControllerShowSearch(const ListChoice& /*choice*/) {}
};

}  // namespace talvex
