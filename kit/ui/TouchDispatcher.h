#pragma once

#include "kit/base/Geometry.h"

#include <map>
#include <memory>
#include <vector>

namespace kit {

class GestureRecognizer;
class Touch;

// Where a finger is, in screen points; id tells fingers apart while they are down.
struct TouchInput {
    int id = 0;
    Point location;
};

// Routes fingers from the host (mouse, touch synthesiser) to the windows: hit testing in the topmost
// visible window that takes the point, then the gesture recognisers of the touched view and its
// ancestors (deepest first; the first to recognise wins unless both recognise simultaneously), then
// the touched view and its responder chain, which gets touchesCancelled instead when a recogniser that
// cancels touches in the view has recognised.
class TouchDispatcher {
  public:
    static TouchDispatcher& shared();

    void began(const std::vector<TouchInput>& touches);
    void moved(const std::vector<TouchInput>& touches);
    void ended(const std::vector<TouchInput>& touches);
    void cancelled(const std::vector<TouchInput>& touches);
    // Whether a finger is down.
    bool isTracking() const { return !active_.empty(); }

  private:
    friend class GestureRecognizer;
    enum class Phase { Began, Moved, Ended, Cancelled };

    void deliver(Phase phase, const std::vector<std::shared_ptr<Touch>>& touches);
    // Hands touches to a recogniser or a view in the handler of the phase.
    template <class Receiver>
    static void send(Receiver& receiver, Phase phase, const std::vector<std::shared_ptr<Touch>>& touches);
    void update(Phase phase, const std::vector<TouchInput>& inputs);
    // Arbitration, asked by a recogniser about to recognise.
    bool mayRecognize(GestureRecognizer& recognizer);
    void didRecognize(GestureRecognizer& recognizer);
    void cancelTouchesInViews(GestureRecognizer& recognizer);
    static bool simultaneous(GestureRecognizer& a, GestureRecognizer& b);

    std::map<int, std::shared_ptr<Touch>> active_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    double lastTapTime_ = -1;
    Point lastTapLocation_;
    int lastTapCount_ = 0;
};

}  // namespace kit
