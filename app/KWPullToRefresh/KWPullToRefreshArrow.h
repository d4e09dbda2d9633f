#pragma once

#include "kit/ui/View.h"

namespace talvex {

// The header's arrow: never drawn (kept hidden); its frame only anchors the spinner.
class KWPullToRefreshArrow : public kit::View {
  public:
    explicit KWPullToRefreshArrow(kit::Rect frame);
    std::string className() const override { return "KWPullToRefreshArrow"; }
};

}  // namespace talvex
