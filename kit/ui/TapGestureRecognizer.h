#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/GestureRecognizer.h"

#include <utility>
#include <vector>

namespace kit {

// Recognises taps: the required number of fingers come down and lift again without moving more than
// a few points; the required count of quick taps. Discrete.
class TapGestureRecognizer : public GestureRecognizer {
  public:
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

  protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

  private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int down_ = 0;
    int seen_ = 0;
    int tapCount_ = 0;
    std::vector<std::pair<const Touch*, Point>> starts_;
};

}  // namespace kit
