/*
 * Exercises delayed list switches by moving the test clock with advance. A panel schedules calls
 * of its own show method through the switch object it owns, and a shared recorder keeps the calls
 * in the order they ran. The tests then compare that record at chosen moments.
 */
#include "DelayedListSwitch.h"

#include "kit/runtime/RunLoop.h"
#include "kit/testing/Environment.h"
#include "kit/testing/Recorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

class Panel {
  public:
    explicit Panel(kit::testing::Recorder& log) : log_(log) {}
    void show(const ListChoice& choice) { log_.record("show " + choice.id + " " + choice.name); }
    void other() { log_.record("other"); }

    DelayedListSwitch switches{0.35};

  private:
    kit::testing::Recorder& log_;
};

class DelayedListSwitchTest : public kit::testing::Environment {
  protected:
    kit::testing::Recorder log;
};

TEST_F(DelayedListSwitchTest, EachTapSwitchesAtItsOwnTimeInTapOrder) {
    auto panel = std::make_shared<Panel>(log);
    panel->switches.schedule(panel, &Panel::show, ListChoice::category("5", "five"));
    advance(0.2);
    panel->switches.schedule(panel, &Panel::show, ListChoice::category("7", "seven"));
    panel->switches.schedule(panel, &Panel::show, ListChoice::category("5", "five"));
    EXPECT_TRUE(panel->switches.isWaiting());
    // 0.2 + 0.15 reaches 0.35, when the first tap is due. The other two were scheduled at 0.2, so
    // they wait until 0.55.
    advance(0.15);
    EXPECT_EQ(log.take(), std::vector<std::string>{"show 5 five"});
    EXPECT_TRUE(panel->switches.isWaiting());
    advance(0.2);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"show 7 seven", "show 5 five"}));
    EXPECT_FALSE(panel->switches.isWaiting());
}

TEST_F(DelayedListSwitchTest, CancellingEndsOnlyTheWaitingSwitchesAndTheyKeepTheOwner) {
    auto panel = std::make_shared<Panel>(log);
    std::weak_ptr<Panel> weak = panel;
    panel->switches.schedule(panel, &Panel::show, ListChoice::category("5", "five"));
    // Same owner and same delay, but put on the run loop directly, so cancelAll has to leave it
    // alone.
    kit::RunLoop::main().performAfter(0.35, panel, &Panel::other);
    panel->switches.cancelAll();
    EXPECT_FALSE(panel->switches.isWaiting());
    panel->switches.schedule(panel, &Panel::show, {ListKind::Search, "", "sea"});
    // From here the waiting calls alone keep the panel alive; it goes once they have run.
    panel.reset();
    EXPECT_FALSE(weak.expired());
    advance(0.35);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"other", "show  sea"}));
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace talvex::test
