/*
 * Checks that timers, scroll views and the notification center call a method on a screen without
 * keeping the screen alive. One loop runs the same steps for each kind of subscription: subscribe,
 * trigger, compare the log, let the screen go, trigger again and expect silence.
 */
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/testing/Recorder.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
namespace {

// A screen that takes calls by method and writes them into the test's log.
class Panel : public ViewController {
  public:
    // The recorder is held by reference and has to outlive the panel, so the test declares it
    // before the panel.
    explicit Panel(testing::Recorder& log) : log_(log) {}
    void tick() { log_.record("tick"); }
    void offsetChanged(Point offset) { log_.record("offset " + std::to_string(int(offset.y))); }
    void networkChanged(const Notification& notification) { log_.record(notification.name); }

  private:
    testing::Recorder& log_;
};

class WeakTargets : public testing::ScreenEnvironment {
  protected:
    std::shared_ptr<ScrollView> scroller = make<ScrollView>(Rect{0, 0, 320, 480});
    // Kept outside the loop, so the timer can still be asked about after its panel has gone.
    std::shared_ptr<Timer> timer;
};

TEST_F(WeakTargets, ACallByMethodReachesAScreenWhileItLivesAndNothingOnceItHasGone) {
    struct Subscription {
        const char* name;
        std::function<void(const std::shared_ptr<Panel>&)> subscribe;
        std::function<void()> trigger;
        const char* heard;
    };
    float offset = 0;
    const Subscription subscriptions[] = {
        {"timer",
         [&](const std::shared_ptr<Panel>& panel) {
             // A repeating timer, so it is due again when the test advances another second without
             // the panel.
             timer = RunLoop::main().scheduleTimer(1, true, panel, &Panel::tick);
         },
         [&] { advance(1); }, "tick"},
        {"scroll-view observer",
         [&](const std::shared_ptr<Panel>& panel) {
             scroller->addContentOffsetObserver(panel, &Panel::offsetChanged);
         },
         [&] {
             // Each trigger moves on by 10. The second one goes to 20 and is a real change, so
             // silence then cannot come from setting the same offset twice.
             scroller->setContentOffset({0, offset += 10});
         },
         "offset 10"},
        {"notification observer",
         [](const std::shared_ptr<Panel>& panel) {
             NotificationCenter::defaultCenter().addObserver(panel, &Panel::networkChanged, "network");
         },
         [] { NotificationCenter::defaultCenter().post("network"); }, "network"},
    };
    for (const Subscription& s : subscriptions) {
        SCOPED_TRACE(s.name);
        testing::Recorder log;
        auto panel = make<Panel>(log);
        show(panel);
        s.subscribe(panel);
        s.trigger();
        EXPECT_EQ(log.take(), std::vector<std::string>{s.heard});
        // The screen goes away: nothing is called, nothing crashes.
        std::weak_ptr<Panel> watch = panel;
        // The window holds the panel as its root controller, so this reference has to go as well
        // as the local one.
        window->setRootViewController(nullptr);
        panel.reset();
        // Proves that no subscription holds the panel. If one did, the checks that follow would
        // say nothing about a target that has gone.
        ASSERT_TRUE(watch.expired());
        s.trigger();
        EXPECT_EQ(log.events, std::vector<std::string>{});
    }
    // A timer whose target has gone is expected to stop for good, not just to skip the call.
    EXPECT_FALSE(timer->isValid());
}

}  // namespace
}  // namespace kit
