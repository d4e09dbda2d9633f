#pragma once

#include "SwipeDirection.h"

namespace talvex {

// What the preview reports to the browser: a horizontal swipe. The default does nothing.
class PreviewViewControllerDelegate {
  public:
    virtual ~PreviewViewControllerDelegate() = default;

    virtual void PreviewViewControllerSwipToDirection(SwipeDirection /*direction*/) {}
};

}  // namespace talvex
