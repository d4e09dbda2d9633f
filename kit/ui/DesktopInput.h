#pragma once

#include "kit/base/Geometry.h"

#include <memory>

namespace kit {

class ScrollView;

// What the keys and the wheel of a desktop do to the screens: the touches a finger would make in their
// place, so that every view that answers those touches answers the keys and the wheel too, and typing
// into the text input that has the keyboard. Each touch of a key is a finger put down, moved and lifted
// at once, at rest (the content does not fly on). Main thread only.
//
// - The wheel drags the scroll view under the pointer, only within its content (never into a pull past an
//   end). Sideways over a paging scroll view, whatever lies over it, a flick of the wheel is one quick
//   sideways swipe there. A notch towards the end of a list that already rests at its end, after the
//   wheel was still a moment, pulls it up past its end and lets go, as a finger arming a load-more footer.
// - Left and Right swipe sideways, Down swipes down, at the middle of the largest paging scroll view on
//   screen, into whatever takes touches there (an overlay, a panel laid over the pages).
// - Page Up, Page Down, Home and End drag the largest list a finger at its middle would touch (not one
//   covered by another screen) by a page or to an end; Page Down and End at its end pull it up as the
//   wheel does. Refresh (F5) takes the list with a pull-to-refresh header to its start and pulls it down
//   past the start, as a finger would to refresh it.
// - Escape asks the escape action (Responder::accessibilityPerformEscape) of the showing alert, else of
//   the responder chain from what a finger at the middle of the screen would touch.
// - While a text input has the keyboard, the keys but Escape are its: Return and Backspace type, Left,
//   Right, Home and End move the caret and Tab moves the keyboard to the next text input of its window.
class DesktopInput {
  public:
    enum class Key {
        Escape,
        Tab,
        Return,
        Backspace,
        Left,
        Right,
        Down,
        Home,
        End,
        PageUp,
        PageDown,
        Refresh
    };

    DesktopInput();
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    void press(Key key);
    // Notches of the wheel with the pointer at a point of the screen, the way they move the finger: x to
    // the right, y down (a wheel turned away from the person is one notch down: the content goes back
    // towards its start).
    void wheel(Point at, Point notches);
    // The wheel's finger lifts now, when it is down (the mouse's finger comes, the program leaves).
    void liftWheel();

  private:
    void editingKey(Key key);
    void escape();
    void nextTextInput();
    // A quick stroke from at the way direction (a unit step) goes, as long as half the pager is wide and a
    // point: a pager under the finger turns a page, a swipe recogniser there recognises.
    void flick(const ScrollView& pager, Point at, Point direction);
    void flickPages(Point direction);
    void scrollBy(float amount, bool pages);
    void refresh();
    // A finger that pulls the content past its start (edge -1) or end (1) until it has come past by more
    // than the view attached there is high, then lifts at rest; nothing without an attached view shown.
    void pull(ScrollView& scroll, Point at, int edge);
    void drag(Point from, Point by);
    void wheelPage(const ScrollView& pager, Point at, float dx);

    // The wheel's finger, down while wheel events keep coming.
    bool wheelDown_ = false;
    Point wheelPoint_;
    std::weak_ptr<ScrollView> wheelScroll_;
    double lastNotch_ = -1e9;
    double wheelPageRestUntil_ = -1e9;
    std::shared_ptr<int> wheelToken_ = std::make_shared<int>(0);
};

}  // namespace kit
