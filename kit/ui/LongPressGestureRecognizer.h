#pragma once

#include "kit/base/Geometry.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/GestureRecognizer.h"

namespace kit {

// Recognises fingers held down without moving more than allowableMovement for minimumPressDuration
// seconds of the clock: Began then, Changed with moves, Ended when they lift. Continuous.
class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }
    float allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(float points) { allowableMovement_ = points; }

  protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

  private:
    void pressed();

    double minimumPressDuration_ = 0.5;
    int touchesRequired_ = 1;
    float allowableMovement_ = 10;
    Point start_;
    bool timing_ = false;
    RunLoop::CallId press_ = 0;
};

}  // namespace kit
