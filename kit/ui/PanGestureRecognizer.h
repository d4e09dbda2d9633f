#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/GestureRecognizer.h"

#include <climits>

namespace kit {

// Recognises a drag once the fingers have moved 10 points: Began, then Changed with every move, Ended
// when the fingers lift. Continuous.
class PanGestureRecognizer : public GestureRecognizer {
  public:
    static constexpr float Hysteresis = 10;

    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int touches) { minimumTouches_ = touches; }
    int maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(int touches) { maximumTouches_ = touches; }

    // How far the fingers moved since the gesture started (or since setTranslation), in view's
    // coordinate system.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second, from the latest moves.
    Point velocityInView(const View* view) const;

  protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

  private:
    Point centroid() const;  // in the window

    int minimumTouches_ = 1;
    int maximumTouches_ = INT_MAX;
    Point start_;  // in the window
    Point lastLocation_;
    double lastTime_ = 0;
    Point velocity_;  // in the window, points per second
};

}  // namespace kit
