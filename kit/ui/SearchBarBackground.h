#pragma once

#include "kit/ui/ImageView.h"

#include <string>

namespace kit {

// The backdrop of a search bar: the bar's default tint until a background picture is set, then that
// picture. Screens find it among the bar's subviews by its class name.
class SearchBarBackground : public ImageView {
  public:
    using ImageView::ImageView;
    std::string className() const override { return "UISearchBarBackground"; }
};

}  // namespace kit
