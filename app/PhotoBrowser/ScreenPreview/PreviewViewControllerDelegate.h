#pragma once

namespace talvex {

// What the preview reports to the browser: a horizontal swipe. The default does nothing.
class PreviewViewControllerDelegate {
  public:
    virtual ~PreviewViewControllerDelegate() = default;

    // 0 next picture (a swipe to the left), 1 previous picture (a swipe to the right).
    virtual void PreviewViewControllerSwipToDirection(int /*direction*/) {}
};

}  // namespace talvex
