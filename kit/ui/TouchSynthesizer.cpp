/*
 * Plays gestures as began, moved and ended calls on the shared TouchDispatcher, in screen points.
 * Between the calls time passes through advance_, which must therefore be callable. Each finger
 * takes a new id from nextId_, and the same id has to be used until it lifts, since the dispatcher
 * finds the touch by it.
 */
#include "kit/ui/TouchSynthesizer.h"

#include "kit/ui/TouchDispatcher.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <algorithm>

namespace kit {
namespace {

// How long a finger rests on the screen in a tap, and how a swipe is paced.
constexpr double kTapDuration = 0.05;
constexpr int kSwipeSteps = 5;
constexpr double kSwipeDuration = 0.1;

}  // namespace

TouchSynthesizer::TouchSynthesizer(std::function<void(double)> advance) : advance_(std::move(advance)) {}

void TouchSynthesizer::tapAt(Point point, int fingers) {
    std::vector<TouchInput> inputs;
    // At least one finger is made. Three fingers at x 100 land at 100, 120 and 140.
    for (int i = 0; i < std::max(1, fingers); ++i)
        inputs.push_back({nextId_++, {point.x + 20.0f * float(i), point.y}});
    TouchDispatcher::shared().began(inputs);
    advance_(kTapDuration);
    TouchDispatcher::shared().ended(inputs);
}

bool TouchSynthesizer::tap(const View& view) {
    auto window = view.window();
    if (!window || window->isHidden()) return false;
    Rect inWindow = view.convertRectToView(view.bounds(), window.get());
    Rect bounds = window->bounds();
    // Clips the view to the window: one reaching from x -50 to 50 in a window starting at 0 is
    // tapped at 25. If nothing is left there is no tap.
    float left = std::max(inWindow.minX(), bounds.minX()), right = std::min(inWindow.maxX(), bounds.maxX());
    float top = std::max(inWindow.minY(), bounds.minY()), bottom = std::min(inWindow.maxY(), bounds.maxY());
    if (left >= right || top >= bottom) return false;
    Point origin = window->frame().origin;
    tapAt({origin.x + (left + right) / 2, origin.y + (top + bottom) / 2});
    // True means the tap was made, not that this view took it; a view in front may be hit instead.
    return true;
}

void TouchSynthesizer::swipe(Direction direction, Point from, float distance) {
    Point delta = direction == Direction::Left    ? Point{-distance, 0}
                  : direction == Direction::Right ? Point{distance, 0}
                  : direction == Direction::Up    ? Point{0, -distance}
                                                  : Point{0, distance};
    // The default 120 points become five moves of 24, 0.02 seconds apart.
    drag(from, {from.x + delta.x, from.y + delta.y}, kSwipeDuration, kSwipeSteps);
}

void TouchSynthesizer::drag(Point from, Point to, double seconds, int steps) {
    // Keeps the divisions by steps valid. The loop counts from 1 to steps, so the last move
    // already lands on to and the lift adds no jump.
    steps = std::max(1, steps);
    int id = nextId_++;
    TouchDispatcher::shared().began({{id, from}});
    for (int i = 1; i <= steps; ++i) {
        advance_(seconds / steps);
        float t = float(i) / float(steps);
        TouchDispatcher::shared().moved({{id, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}}});
    }
    TouchDispatcher::shared().ended({{id, to}});
}

void TouchSynthesizer::press(Point point, double seconds) {
    int id = nextId_++;
    TouchDispatcher::shared().began({{id, point}});
    advance_(seconds);
    TouchDispatcher::shared().ended({{id, point}});
}

}  // namespace kit
