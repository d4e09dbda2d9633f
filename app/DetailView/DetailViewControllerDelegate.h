#pragma once

#include "SwipeDirection.h"

namespace talvex {

// What the detail panel reports to the browser. A set delegate answers all three; the defaults do
// nothing.
class DetailViewControllerDelegate {
  public:
    virtual ~DetailViewControllerDelegate() = default;

    // A tap on the panel (not on a button) has started its slide-out.
    virtual void DetailViewControllerHided() {}
    virtual void DetailViewControllerSwipeToDirection(SwipeDirection /*direction*/) {}
    // 0 Sina Weibo, 1 WeChat chat, 2 WeChat timeline.
    virtual void DetailViewControllerShareBtnOnClick(int /*platform*/) {}
};

}  // namespace talvex
