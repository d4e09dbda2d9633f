/*
 * Registers callbacks with the shared default center, posts to it and checks who was called and
 * with what. An observation is selected by name and optionally by sender, and it ends by removal,
 * through its token, or when its observer dies. Several tests watch a weak pointer to see when the
 * center lets go of a callback or an observer. Since posting is synchronous, results can be
 * asserted straight after post without draining anything.
 */
#include "kit/runtime/NotificationCenter.h"

#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

using NotificationCenterTest = testing::Environment;

// Logs the name of each notification its callback receives, so a test can check both the number
// and the order of deliveries.
struct Observer {
    std::vector<std::string> seen;
};

TEST_F(NotificationCenterTest, ObserversOfANameHearItFromAnySenderOrTheirOwn) {
    auto& center = NotificationCenter::defaultCenter();
    auto any = std::make_shared<Observer>();
    auto particular = std::make_shared<Observer>();
    auto sender = std::make_shared<int>(1);
    auto otherSender = std::make_shared<int>(2);
    // The callback captures a raw pointer because a shared one, stored in the center with the
    // callback, would keep the observer alive by itself.
    center.addObserver(
        any, [raw = any.get()](const Notification& n) { raw->seen.push_back(n.name); }, "changed");
    center.addObserver(
        particular, [raw = particular.get()](const Notification& n) { raw->seen.push_back(n.name); },
        "changed", sender);
    center.post("changed", sender);
    center.post("changed", otherSender);
    center.post("changed");
    center.post("other", sender);
    // The observer without a sender hears all three "changed" posts, including the one sent by
    // nobody; the other hears only the one from its own sender. Neither hears "other".
    EXPECT_EQ(any->seen.size(), 3u);
    EXPECT_EQ(particular->seen.size(), 1u);
}

TEST_F(NotificationCenterTest, NotificationCarriesObjectValuesAndObjects) {
    auto& center = NotificationCenter::defaultCenter();
    auto observer = std::make_shared<Observer>();
    auto picture = std::make_shared<std::string>("pixels");
    Notification received;
    // The notification is copied out so that its contents can be examined after post has returned.
    center.addObserver(
        observer, [&](const Notification& n) { received = n; }, "share");
    center.post("share", picture, Value{{"imagePath", "/tmp/a.jpg"}, {"type", "weixin"}},
                {{"image", std::shared_ptr<const std::string>(picture)}});
    EXPECT_EQ(received.objectAs<std::string>(), picture);
    EXPECT_EQ(text(received.userInfo, "type"), "weixin");
    auto image = received.extra<std::shared_ptr<const std::string>>("image");
    ASSERT_TRUE(image);
    // The first dereference reaches the stored shared pointer, the second the string. A lookup
    // with the wrong type gives null, just like a missing key.
    EXPECT_EQ(**image, "pixels");
    EXPECT_EQ(received.extra<int>("image"), nullptr);
    EXPECT_EQ(received.extra<int>("missing"), nullptr);
}

TEST_F(NotificationCenterTest, ObserverThatHasGoneIsSkippedAndDropped) {
    auto& center = NotificationCenter::defaultCenter();
    auto observer = std::make_shared<Observer>();
    auto capture = std::make_shared<int>();
    std::weak_ptr<int> watch = capture;
    int calls = 0;
    center.addObserver(
        observer, [&calls, capture](const Notification&) { ++calls; }, "tick");
    // Leaves the callback as the only owner of the int, so watch expires exactly when the center
    // destroys the callback.
    capture.reset();
    center.post("tick");
    observer.reset();
    center.post("tick");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.expired());  // its callback went with it
}

TEST_F(NotificationCenterTest, RemovingAnObserverForAllNamesOrOne) {
    auto& center = NotificationCenter::defaultCenter();
    auto observer = std::make_shared<Observer>();
    auto record = [raw = observer.get()](const Notification& n) { raw->seen.push_back(n.name); };
    for (const char* name : {"a", "b", "c"}) center.addObserver(observer, record, name);
    // Removal with a name ends just that observation: "a" and "c" still arrive. Removal without a
    // name, further down, ends the rest.
    center.removeObserver(observer, "b");
    for (const char* name : {"a", "b", "c"}) center.post(name);
    EXPECT_EQ(observer->seen, (std::vector<std::string>{"a", "c"}));
    center.removeObserver(observer);
    center.post("a");
    EXPECT_EQ(observer->seen.size(), 2u);
}

// With an empty observer there is no lifetime that could end the observation, so the returned
// token is the handle for removing it.
TEST_F(NotificationCenterTest, TokenRemovesAnObservationWithoutObserver) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    auto token = center.addObserver(
        {}, [&](const Notification&) { ++calls; }, "ping");
    center.post("ping");
    center.removeObserver(token);
    center.post("ping");
    EXPECT_EQ(calls, 1);
}

// The first callback removes the second observer while the post is under way. The post must notice
// this before each call; working through a list fixed at the start would still reach the second.
TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    auto& center = NotificationCenter::defaultCenter();
    auto first = std::make_shared<Observer>();
    auto second = std::make_shared<Observer>();
    center.addObserver(
        first, [&](const Notification&) { center.removeObserver(second); }, "n");
    center.addObserver(
        second, [raw = second.get()](const Notification& n) { raw->seen.push_back(n.name); }, "n");
    center.post("n");
    EXPECT_TRUE(second->seen.empty());
}

TEST_F(NotificationCenterTest, ObserverIsHeldAliveWhileItsCallbackRuns) {
    auto& center = NotificationCenter::defaultCenter();
    auto observer = std::make_shared<Observer>();
    std::weak_ptr<Observer> watch = observer;
    bool aliveInside = false;
    // The callback captures observer by reference, so resetting it drops the test's own pointer.
    // The object can then only survive if the center holds a reference for the length of the call,
    // and the expired watch after post shows that this reference is given up again.
    center.addObserver(
        observer,
        [&](const Notification&) {
            observer.reset();  // the last outside reference goes while the callback runs
            aliveInside = !watch.expired();
        },
        "n");
    center.post("n");
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(watch.expired());
}

TEST_F(NotificationCenterTest, PostIsSynchronousOnThePostingThread) {
    auto& center = NotificationCenter::defaultCenter();
    auto observer = std::make_shared<Observer>();
    std::thread::id calledOn;
    center.addObserver(
        observer, [&](const Notification&) { calledOn = std::this_thread::get_id(); }, "n");
    std::thread::id poster;
    std::thread([&] {
        poster = std::this_thread::get_id();
        center.post("n");
    }).join();
    // Had delivery been put off to another thread, calledOn would still be the default id or hold
    // a different one. The join makes both ids safe to read here.
    EXPECT_EQ(calledOn, poster);
}

}  // namespace
}  // namespace kit
