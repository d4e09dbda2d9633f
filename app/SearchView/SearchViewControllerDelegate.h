#pragma once

namespace talvex {

// What the search panel tells its delegate.
class SearchViewControllerDelegate {
  public:
    virtual ~SearchViewControllerDelegate() = default;

    // First thing when the user starts a search, before the panel switches the centre list.
    virtual void SearchViewControllerDoSomeSearch() {}
};

}  // namespace talvex
