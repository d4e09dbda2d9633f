#pragma once

namespace kit {
class Touch;
}

namespace talvex {

class ZBTapDetectingImageView;

// Taps that ended on a page's image view, by their count.
class ZBTapDetectingImageViewDelegate {
  public:
    virtual ~ZBTapDetectingImageViewDelegate() = default;
    virtual void singleTapDetected(ZBTapDetectingImageView& /*imageView*/, const kit::Touch& /*touch*/) {}
    virtual void doubleTapDetected(ZBTapDetectingImageView& /*imageView*/, const kit::Touch& /*touch*/) {}
    virtual void tripleTapDetected(ZBTapDetectingImageView& /*imageView*/, const kit::Touch& /*touch*/) {}
};

}  // namespace talvex
