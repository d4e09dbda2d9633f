#pragma once

#include "kit/ui/SearchBar.h"

#include <memory>
#include <optional>

namespace kit {
class TextField;
}  // namespace kit

namespace talvex {

// The search panel's bar, restyled for the system version when it is made: its own backdrop goes and
// the field is drawn as the panel wants it. The cancel button keeps its style whenever it is shown or
// hidden. Tapping the field's clear button is reported.
class VelkUISearchBar : public kit::SearchBar {
  public:
    using kit::SearchBar::SearchBar;
    void init() override;

    // Styles the first button among the bar's direct subviews; nothing without one. The bar's own
    // layout places the button again on its next pass.
    void initCancelBtn();
    void setShowsCancelButton(bool show, bool animated) override;
    std::optional<bool> textFieldShouldClear(kit::TextField& textField) override;

    // The bar's text field: a direct subview, or one level below them.
    std::shared_ptr<kit::TextField> searchField() const;

  private:
    void restyle();
};

}  // namespace talvex
