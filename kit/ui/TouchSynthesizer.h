#pragma once

#include "kit/base/Geometry.h"

#include <functional>
#include <memory>

namespace kit {

class View;

// Makes touches as a finger would, for tests and the automation driver: taps, swipes and drags in
// screen points, with time passing between the events through advance (the test fixture's advance on
// the manual clock, the driver's wait on the real one).
class TouchSynthesizer {
  public:
    enum class Direction { Left, Right, Up, Down };

    explicit TouchSynthesizer(std::function<void(double seconds)> advance);

    // A tap with fingers fingers (side by side, 20 points apart) at point.
    void tapAt(Point point, int fingers = 1);
    // A tap at the middle of the view's visible part; false when the view is not on screen.
    bool tap(const View& view);
    // A quick stroke of distance points in direction, starting at from.
    void swipe(Direction direction, Point from, float distance = 120);
    // A finger moved from one point to another in steps over seconds, then lifted.
    void drag(Point from, Point to, double seconds, int steps = 10);
    // The finger held still for seconds before it lifts.
    void press(Point point, double seconds);

  private:
    std::function<void(double)> advance_;
    int nextId_ = 1;
};

}  // namespace kit
