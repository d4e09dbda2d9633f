#pragma once

namespace kit {

class SearchBar;

// What a search bar tells its delegate.
class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;

    // Its text field became or stopped being the first responder.
    virtual void searchBarTextDidBeginEditing(SearchBar& /*searchBar*/) {}
    virtual void searchBarTextDidEndEditing(SearchBar& /*searchBar*/) {}
    virtual void searchBarCancelButtonClicked(SearchBar& /*searchBar*/) {}
    // The keyboard's search key.
    virtual void searchBarSearchButtonClicked(SearchBar& /*searchBar*/) {}
};

}  // namespace kit
