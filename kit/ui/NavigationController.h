#pragma once

#include "kit/ui/ViewController.h"

#include <memory>
#include <vector>

namespace kit {

class NavigationBar;

// A container of a stack of screens of which the top one shows, under a navigation bar that may be
// hidden. The screens here use it with one screen, its root.
class NavigationController : public ViewController {
  public:
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController);
    void init() override;

    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return childViewControllers(); }
    std::shared_ptr<ViewController> topViewController() const;

    const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    void loadView() override;
    void viewWillLayoutSubviews() override;

  protected:
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;

  private:
    void placeViews();

    std::shared_ptr<ViewController> root_;
    std::shared_ptr<NavigationBar> navigationBar_;
    bool navigationBarHidden_ = false;
    InitCheck initCheck_{this};
};

}  // namespace kit
