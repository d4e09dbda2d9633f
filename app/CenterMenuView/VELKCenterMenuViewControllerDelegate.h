#pragma once

#include "SwipeDirection.h"

namespace talvex {

// The overlay's items, from the top.
enum class CenterMenuItem { Back = 0, Preview = 1, Share = 2, Download = 3 };

// What the petal overlay reports to the browser: a chosen strip and a horizontal swipe. A set
// delegate answers both; the defaults do nothing.
class VELKCenterMenuViewControllerDelegate {
  public:
    virtual ~VELKCenterMenuViewControllerDelegate() = default;

    virtual void VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem /*item*/) {}
    virtual void VELKCenterMenuViewControllerSwipeToDirection(SwipeDirection /*direction*/) {}
};

}  // namespace talvex
