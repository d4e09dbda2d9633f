#pragma once

#include "kit/ui/ImageView.h"

namespace talvex {

// The picture of a recommended word's row; a plain image view.
class VelkUIImageView : public kit::ImageView {
  public:
    using kit::ImageView::ImageView;
};

}  // namespace talvex
