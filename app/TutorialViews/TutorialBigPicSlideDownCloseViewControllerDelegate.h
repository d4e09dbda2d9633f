#pragma once

namespace talvex {

// What the slide-down hint reports to the browser. The default does nothing.
class TutorialBigPicSlideDownCloseViewControllerDelegate {
  public:
    virtual ~TutorialBigPicSlideDownCloseViewControllerDelegate() = default;

    // The hint was swiped away: its count is written, its view is about to leave.
    virtual void TutorialBigPicSlideDownCloseViewControllerSlideDownComplete() {}
};

}  // namespace talvex
