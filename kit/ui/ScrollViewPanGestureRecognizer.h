#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/PanGestureRecognizer.h"

namespace kit {

// The pan of a scroll view: a finger coming down stops the content's motion, and a drag along an axis
// in which the scroll view cannot scroll fails, leaving it to a pan further up the tree (a side panel's).
class ScrollViewPanGestureRecognizer : public PanGestureRecognizer {
  protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void reset() override;

  private:
    Point start_;  // in the window
};

}  // namespace kit
