#pragma once

namespace kit {
class Touch;
}

namespace talvex {

class ZBTapDetectingView;

// Taps on a page's background view (which reports none).
class ZBTapDetectingViewDelegate {
  public:
    virtual ~ZBTapDetectingViewDelegate() = default;
    virtual void singleTapDetected(ZBTapDetectingView& /*view*/, const kit::Touch& /*touch*/) {}
    virtual void doubleTapDetected(ZBTapDetectingView& /*view*/, const kit::Touch& /*touch*/) {}
    virtual void tripleTapDetected(ZBTapDetectingView& /*view*/, const kit::Touch& /*touch*/) {}
};

}  // namespace talvex
