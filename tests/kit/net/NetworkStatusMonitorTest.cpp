/*
 * Drives a network monitor with a stub probe or a simulated status and checks which statuses it
 * announces and when. The fixture's observer adds the monitor's status to seen_ at each
 * notification, so that vector is the record the tests compare. A test sets the source first, then
 * turns the run loop with drain() or moves time with advance(), because a report arrives on a
 * later turn and not inside the call that caused it.
 */
#include "kit/net/NetworkStatusMonitor.h"

#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/testing/Environment.h"

namespace kit {
namespace {

class NetworkStatusMonitorTest : public testing::Environment {
  protected:
    NetworkStatusMonitorTest() {
        // The stub reads found_ at each call, so assigning to found_ changes what the next check
        // finds. It captures the fixture, which is why the destructor has to take it out again.
        NetworkStatusMonitor::setProbe([this](const std::string&) { return found_; });
        NotificationCenter::defaultCenter().addObserver(
            {},
            [this](const Notification& n) {
                // On a mismatch the assertion also leaves the lambda, so a notification from
                // another monitor is never recorded in seen_.
                ASSERT_EQ(n.objectAs<NetworkStatusMonitor>(), monitor_);
                seen_.push_back(monitor_->currentReachabilityStatus());
            },
            NetworkStatusMonitor::kChangedNotification);
    }
    ~NetworkStatusMonitorTest() override {
        // The simulated status and the probe are static and outlive the fixture; left set, they
        // would steer the next test.
        NetworkStatusMonitor::setSimulatedStatus(std::nullopt);
        NetworkStatusMonitor::setProbe(nullptr);
    }

    NetworkStatus found_ = NetworkStatus::ReachableViaWiFi;
    std::shared_ptr<NetworkStatusMonitor> monitor_ =
        NetworkStatusMonitor::reachabilityWithHostName("example.com");
    std::vector<NetworkStatus> seen_;
};

TEST_F(NetworkStatusMonitorTest, PostsTheFirstStatusOnTheNextTurnThenOnlyChanges) {
    monitor_->startNotifier();
    EXPECT_TRUE(seen_.empty());
    drain();
    EXPECT_EQ(seen_, std::vector{NetworkStatus::ReachableViaWiFi});
    advance(NetworkStatusMonitor::kCheckInterval * 2);
    EXPECT_EQ(seen_.size(), 1u);
    // Each new answer gets an interval of its own. Set both before one advance and the check would
    // find only NotReachable, so ReachableViaWWAN would never be recorded.
    found_ = NetworkStatus::ReachableViaWWAN;
    advance(NetworkStatusMonitor::kCheckInterval);
    found_ = NetworkStatus::NotReachable;
    advance(NetworkStatusMonitor::kCheckInterval);
    EXPECT_EQ(seen_, (std::vector{NetworkStatus::ReachableViaWiFi, NetworkStatus::ReachableViaWWAN,
                                  NetworkStatus::NotReachable}));
}

TEST_F(NetworkStatusMonitorTest, TestSeamSetsTheStatus) {
    // The notifier is not started here: setting the status is enough to post one notification.
    monitor_->setStatusForTesting(NetworkStatus::ReachableViaWWAN);
    drain();
    EXPECT_EQ(monitor_->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(NetworkStatusMonitorTest, TheHostSteersEveryMonitorAsARealChangeWould) {
    // Steered before the start: the first report is the steered status, whatever the probe finds.
    NetworkStatusMonitor::setSimulatedStatus(NetworkStatus::ReachableViaWWAN);
    monitor_->startNotifier();
    drain();
    EXPECT_EQ(seen_, std::vector{NetworkStatus::ReachableViaWWAN});
    // A change shows on the next turn, not at the next check; the same status again posts nothing.
    NetworkStatusMonitor::setSimulatedStatus(NetworkStatus::NotReachable);
    NetworkStatusMonitor::setSimulatedStatus(NetworkStatus::NotReachable);
    drain();
    // found_ is still ReachableViaWiFi, so a probe checked during these two intervals would add a
    // third entry.
    advance(NetworkStatusMonitor::kCheckInterval * 2);
    EXPECT_EQ(seen_, (std::vector{NetworkStatus::ReachableViaWWAN, NetworkStatus::NotReachable}));
    // Let go, the probe speaks again.
    NetworkStatusMonitor::setSimulatedStatus(std::nullopt);
    drain();
    EXPECT_EQ(seen_.back(), NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(seen_.size(), 3u);
}

// Idle with a steered status, nothing wakes the loop; probing again, the monitor looks every interval.
TEST_F(NetworkStatusMonitorTest, ASteeredStatusIsNotLookedAtAgain) {
    NetworkStatusMonitor::setSimulatedStatus(NetworkStatus::ReachableViaWiFi);
    monitor_->startNotifier();
    drain();
    EXPECT_EQ(RunLoop::main().nextFireTime(), std::nullopt);
    NetworkStatusMonitor::setSimulatedStatus(std::nullopt);
    drain();
    EXPECT_EQ(RunLoop::main().nextFireTime(), now() + NetworkStatusMonitor::kCheckInterval);
    NetworkStatusMonitor::setSimulatedStatus(NetworkStatus::NotReachable);
    drain();
    EXPECT_EQ(RunLoop::main().nextFireTime(), std::nullopt);
    // Letting go in between added nothing: the probe found ReachableViaWiFi, the same status as
    // the steered one.
    EXPECT_EQ(seen_, (std::vector{NetworkStatus::ReachableViaWiFi, NetworkStatus::NotReachable}));
}

TEST_F(NetworkStatusMonitorTest, AProbeOnItsWayDoesNotUndoTheSteeredStatus) {
    // Starting comes before steering, so the first check is already due when the status is set.
    // Were its ReachableViaWiFi answer still taken, it would show up in seen_.
    monitor_->startNotifier();
    NetworkStatusMonitor::setSimulatedStatus(NetworkStatus::NotReachable);
    drain();
    EXPECT_EQ(seen_, std::vector{NetworkStatus::NotReachable});
    EXPECT_EQ(monitor_->currentReachabilityStatus(), NetworkStatus::NotReachable);
}

// A plain TEST without the fixture: probeHost is called directly and its return value checked,
// with no stub, loop or notification involved.
TEST(NetworkStatusProbeTest, LoopbackIsReachableAndNoHostIsNot) {
    EXPECT_EQ(NetworkStatusMonitor::probeHost("127.0.0.1"), NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(NetworkStatusMonitor::probeHost(""), NetworkStatus::NotReachable);
}

}  // namespace
}  // namespace kit
