#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TargetAction.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace kit {

class GestureRecognizerDelegate;
class View;

// Discrete recognisers (tap, swipe) go from Possible to Ended ("recognised") or Failed; continuous ones
// (pan, long press) from Possible to Began, Changed and Ended or Cancelled. Back to Possible when every
// finger of the gesture has lifted.
enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Recognises a gesture in the touches of its view and its view's subviews and sends its actions to its
// targets. Attach with View::addGestureRecognizer. Make with kit::make<T>().
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    using Action = TargetAction<GestureRecognizer>::Action;

    virtual ~GestureRecognizer();

    // The action runs while target lives; an empty target means none (the action always runs).
    void addTarget(std::weak_ptr<void> target, Action action);
    // target->method(recognizer) or target->method().
    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    void addTarget(const std::shared_ptr<T>& target, M method) {
        targets_.push_back(TargetAction<GestureRecognizer>::of(target, method));
    }

    GestureRecognizerState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Whether the view's own touch handling is cancelled once the gesture is recognised (true).
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The fingers of the gesture (kept until the recogniser is back to Possible, so a tap's handler
    // still reads them) and their centre in view's coordinates (null: the window's).
    int numberOfTouches() const { return int(touches_.size()); }
    Point locationInView(const View* view) const;

  protected:
    GestureRecognizer() = default;

    virtual void touchesBegan(const Touches& /*touches*/) {}
    virtual void touchesMoved(const Touches& /*touches*/) {}
    virtual void touchesEnded(const Touches& /*touches*/) {}
    virtual void touchesCancelled(const Touches& touches);
    // Back to Possible: forget the gesture.
    virtual void reset() {}

    // Moves the state on; recognising (Began, or Ended from Possible) may be refused in favour of another
    // recogniser, which leaves this one Failed.
    void setState(GestureRecognizerState state);
    const Touches& touches() const { return touches_; }

  private:
    friend class TouchDispatcher;
    friend class View;

    void sendActions();
    void addTouches(const Touches& touches);
    void backToPossible();

    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<TargetAction<GestureRecognizer>> targets_;
    Touches touches_;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

}  // namespace kit
