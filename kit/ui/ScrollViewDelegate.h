#pragma once

#include <memory>

namespace kit {

class ScrollView;
class View;

// What a scroll view tells its delegate. Table, grid and text views extend it (virtually, so one object
// may be the delegate of several kinds).
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset: dragging, deceleration, animated scrolls and code.
    virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
    // The finger has started to move the content.
    virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
    // The motion that followed a drag (deceleration, bounce or page snap) has come to rest.
    virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
    // The view that the zoom scale applies to; none: the scroll view does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& /*scrollView*/) { return nullptr; }
};

}  // namespace kit
