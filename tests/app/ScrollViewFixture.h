#pragma once

#include "kit/base/Make.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TouchDispatcher.h"
#include "kit/ui/Window.h"

#include <memory>

namespace talvex::test {

// A 320 x 480 scroll view with 1000 points of content in a key window, and one finger that can stay
// down between steps (the scroll view counts as dragging while it moves the content).
class ScrollViewFixture : public kit::testing::Environment {
  protected:
    static constexpr double kStep = 1.0 / 60;

    ScrollViewFixture() {
        kit::Application::reset();
        window = kit::make<kit::Window>();
        window->makeKeyAndVisible();
        scrollView = kit::make<kit::ScrollView>(kit::Rect{0, 0, 320, 480});
        scrollView->setContentSize({320, 1000});
        window->addSubview(scrollView);
        drain();
    }
    ~ScrollViewFixture() override { kit::Application::reset(); }

    void fingerDown(kit::Point at = {160, 200}) {
        finger_ = at;
        kit::TouchDispatcher::shared().began({{kFinger, finger_}});
    }
    // Moves the finger down (positive) or up (negative) in small steps, a frame apart.
    void fingerMoveBy(float dy, int steps = 20) {
        for (int i = 0; i < steps; ++i) {
            advance(kStep);
            finger_.y += dy / steps;
            kit::TouchDispatcher::shared().moved({{kFinger, finger_}});
        }
    }
    void fingerUp() { kit::TouchDispatcher::shared().ended({{kFinger, finger_}}); }

    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::ScrollView> scrollView;

  private:
    static constexpr int kFinger = 7;
    kit::Point finger_;
};

}  // namespace talvex::test
