#pragma once

#include "kit/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class NavigationController;
class NavigationItem;
class View;

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class ModalTransitionStyle { CoverVertical };
enum class ModalPresentationStyle { FullScreen };

// A screen: a controller of one view tree. Its view is made on first use (loadView, then viewDidLoad),
// also when that first use is inside the controller's own init. It is told when its view appears and
// disappears: as the window's root, as the top of a navigation controller, and when it is presented
// modally or a controller presented over it goes away.
class ViewController : public Responder {
  public:
    ViewController();
    ~ViewController() override;

    // The view, loaded on first use.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes the view; the default makes a plain view with the screen's bounds that follows its
    // superview's size.
    virtual void loadView();
    virtual void viewDidLoad() {}

    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // Around every layout pass of the view.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    virtual bool prefersStatusBarHidden() const { return false; }
    // Asked of the screen; the kit stays in portrait whatever the answer.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return orientation == InterfaceOrientation::Portrait;
    }
    InterfaceOrientation interfaceOrientation() const { return InterfaceOrientation::Portrait; }
    virtual void didReceiveMemoryWarning() {}

    const std::string& title() const { return title_; }
    // Also the title of the navigation item.
    void setTitle(std::string title);
    std::shared_ptr<NavigationItem> navigationItem();

    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
    // Kept as set, though they change nothing here: a phone-sized window has no popovers and presents
    // every screen sliding up.
    bool isModalInPopover() const { return modalInPopover_; }
    void setModalInPopover(bool modal) { modalInPopover_ = modal; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    // The nearest navigation controller among the parents.
    std::shared_ptr<NavigationController> navigationController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}

    // Modal presentation, full screen over the window. The controller that presents is the outermost
    // parent of the receiver. Animated, the view slides up from the bottom; completion runs on the turn
    // after the transition has ended. A presentation or dismissal asked for while another runs first
    // brings that one to its end.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    void presentModalViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Whether the older modal call presented this controller; both calls present alike.
    bool presentedByModalCall() const { return presentedByModalCall_; }
    // Sent to a presenting controller (or a controller inside one), it closes what that one presented
    // and everything presented above it; sent to a presented controller that presents nothing, it
    // closes that controller. The controller that shows again is told that it appears.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    void dismissModalViewControllerAnimated(bool animated);
    // What this controller, or its outermost parent, presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    // What presented this controller or its outermost parent.
    std::shared_ptr<ViewController> presentingViewController() const;

    // Containers forward appearance to their visible children with these.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    std::shared_ptr<Responder> nextResponder() const override;

  protected:
    // The children told of this controller's appearance: by default those whose views are inside its
    // view.
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const;

  private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    struct Transition;
    static std::shared_ptr<Transition>& runningTransition();

    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion,
                 bool modalCall);
    std::shared_ptr<ViewController> outermost();
    std::shared_ptr<const ViewController> outermost() const;
    static void finishRunningTransition();

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    // Where this controller's view stood while a controller it presented covered it.
    std::weak_ptr<View> coveredSuperview_;
    std::size_t coveredIndex_ = 0;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    bool wantsFullScreenLayout_ = false;
    bool modalInPopover_ = false;
    bool presentedByModalCall_ = false;
    bool hidesBottomBarWhenPushed_ = false;
};

}  // namespace kit
