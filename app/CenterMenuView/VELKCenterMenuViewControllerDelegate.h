#pragma once

namespace talvex {

// What the petal overlay reports to the browser: a chosen strip and a horizontal swipe. A set
// delegate answers both; the defaults do nothing.
class VELKCenterMenuViewControllerDelegate {
  public:
    virtual ~VELKCenterMenuViewControllerDelegate() = default;

    // item 0 back, 1 preview, 2 share, 3 download.
    virtual void VELKCenterMenuViewControllerBtnOnClick(int /*item*/) {}
    // 0 next picture (a swipe to the left), 1 previous picture (a swipe to the right).
    virtual void VELKCenterMenuViewControllerSwipeToDirection(int /*direction*/) {}
};

}  // namespace talvex
