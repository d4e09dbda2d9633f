#pragma once

#include "CenterMenuView/VELKCenterMenuViewControllerDelegate.h"
#include "DetailView/DetailViewControllerDelegate.h"
#include "ListKind.h"
#include "PhotoBrowser/ScreenPreview/PreviewViewControllerDelegate.h"
#include "PhotoBrowser/VelkZBPhotoBrowserDelegate.h"
#include "TutorialViews/TutorialBigPicSlideDownCloseViewControllerDelegate.h"
#include "ZBPhotoBrowser/ZBPhotoBrowser.h"

#include <memory>

namespace kit {
class GestureRecognizer;
}  // namespace kit

namespace talvex {

class DetailViewController;
class PreviewViewController;
class TutorialBigPicSlideDownCloseViewController;
class TutorialPreviewSlideDownCloseViewController;
class VELKCenterMenuViewController;
class VelkZBPhotoBrowserActions;
class VelkZBphoto;

// The full-screen wallpaper browser of one opening: the petal overlay over the pages routes every
// touch; horizontal swipes page picture by picture (asking the list for more at the last one), a
// downward swipe closes the topmost of preview, detail panel and browser; the overlay's items go
// back, preview, share and save.
class VelkZBPhotoBrowser : public ZBPhotoBrowser,
                           public VELKCenterMenuViewControllerDelegate,
                           public DetailViewControllerDelegate,
                           public PreviewViewControllerDelegate,
                           public TutorialBigPicSlideDownCloseViewControllerDelegate {
  public:
    static constexpr int PreviewTag = 5748;
    static constexpr double CloseDelay = 0.3;
    static constexpr double RefillDelay = 0.5;
    static constexpr double DetailSlideDuration = 0.5;
    static constexpr double SwipeCloseDuration = 0.2;

    using ZBPhotoBrowser::ZBPhotoBrowser;
    void init() override;
    ~VelkZBPhotoBrowser() override;

    std::shared_ptr<VelkZBPhotoBrowserDelegate> velkDelegate() const { return velkDelegate_.lock(); }
    void setVelkDelegate(std::weak_ptr<VelkZBPhotoBrowserDelegate> delegate) {
        velkDelegate_ = std::move(delegate);
    }
    // The list it was opened from.
    ListKind parentListType() const { return parentListType_; }
    void setParentListType(ListKind kind) { parentListType_ = kind; }

    // After the list handed over a further page: back to the current page, animated.
    void showCurrentPage();
    // Before the list presents this browser again: the panels over the picture go away.
    void hideDetailView();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didStartViewingPageAtIndex(unsigned index) override;
    void changeToPageAtIndex(unsigned index) override;
    void handleZBPhotoImageDidFinishLoad(const kit::Notification& notification) override;
    bool prefersStatusBarHidden() const override { return true; }

    void VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem item) override;
    void VELKCenterMenuViewControllerSwipeToDirection(SwipeDirection direction) override;
    void DetailViewControllerHided() override;
    void DetailViewControllerSwipeToDirection(SwipeDirection direction) override;
    void DetailViewControllerShareBtnOnClick(int platform) override;
    void PreviewViewControllerSwipToDirection(SwipeDirection direction) override;

    void handleSwipeUPandDown(kit::GestureRecognizer& recognizer);
    // Escape does what a downward swipe does.
    bool accessibilityPerformEscape() override;
    void applicationDidBecomeActive();
    void showDetailViewWithBrief(bool fill);
    void showDetailViewYESBrief() { showDetailViewWithBrief(true); }
    void showScreenPreview();
    void savePhoto();
    void dismissMe();
    void checkTutorialSlideToCloseShouldShow();
    void checkPreviewTutorialShouldShow();

    // The photo on screen, or none (no photos, an index past the end).
    std::shared_ptr<VelkZBphoto> currentPhoto();
    const std::shared_ptr<VELKCenterMenuViewController>& centerMenu() const { return centerMenu_; }
    const std::shared_ptr<DetailViewController>& detailView() const { return detailView_; }
    const std::shared_ptr<PreviewViewController>& previewVC() const { return previewVC_; }
    const std::shared_ptr<VelkZBPhotoBrowserActions>& actions() const { return actions_; }
    const std::shared_ptr<TutorialBigPicSlideDownCloseViewController>& slideDownHint() const {
        return slideDownHint_;
    }
    const std::shared_ptr<TutorialPreviewSlideDownCloseViewController>& previewHint() const {
        return previewHint_;
    }

  private:
    void swipeToDirection(SwipeDirection direction, bool withReports);
    // The downward swipe: closes the topmost of preview hint, preview, detail panel (not under an open
    // composer) and browser.
    void closeTopmost();
    void closeBrowser(bool byBackItem);
    void refillDetailAfterLoad();
    bool detailShows() const;
    bool previewShows() const;
    bool composerShows() const;

    std::weak_ptr<VelkZBPhotoBrowserDelegate> velkDelegate_;
    ListKind parentListType_ = ListKind::Search;
    std::shared_ptr<VELKCenterMenuViewController> centerMenu_;
    std::shared_ptr<DetailViewController> detailView_;
    std::shared_ptr<PreviewViewController> previewVC_;
    std::shared_ptr<VelkZBPhotoBrowserActions> actions_;
    std::shared_ptr<TutorialBigPicSlideDownCloseViewController> slideDownHint_;
    std::shared_ptr<TutorialPreviewSlideDownCloseViewController> previewHint_;
    std::weak_ptr<VelkZBphoto> refillPhoto_;
    bool closing_ = false;
};

}  // namespace talvex
