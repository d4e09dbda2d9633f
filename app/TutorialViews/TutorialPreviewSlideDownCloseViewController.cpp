/*
 * Loads the preview's hint picture during init and routes the request to close the hint into the
 * shared dismissal.
 */
#include "TutorialViews/TutorialPreviewSlideDownCloseViewController.h"

namespace talvex {

void TutorialPreviewSlideDownCloseViewController::init() {
    TutorialSlideDownCloseViewController::init();
    makePicture("previewTutorial");
}

void TutorialPreviewSlideDownCloseViewController::closeTutorialView() {
    dismiss();
}

}  // namespace talvex
