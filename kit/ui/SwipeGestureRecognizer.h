#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/GestureRecognizer.h"

namespace kit {

enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1u << 0,
    SwipeDirectionLeft = 1u << 1,
    SwipeDirectionUp = 1u << 2,
    SwipeDirectionDown = 1u << 3,
};

// Recognises a quick stroke in one of its directions: at least 50 points along it, less than 50 across
// it, within half a second. Discrete. direction() is the direction it was set to look for.
class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    static constexpr float MinimumDistance = 50;
    static constexpr float MaximumDeviation = 50;
    static constexpr double MaximumDuration = 0.5;

    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

  protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

  private:
    unsigned direction_ = SwipeDirectionRight;
    int touchesRequired_ = 1;
    Point start_;
    double startTime_ = 0;
};

}  // namespace kit
