#include "kit/ui/AnimationGroup.h"

#include "kit/runtime/Clock.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/View.h"

#include <algorithm>

namespace kit {
namespace {

constexpr double kFrameInterval = 1.0 / 60;

struct Registry {
    // The groups whose animate call is running, innermost last.
    std::vector<std::shared_ptr<AnimationGroup>> running;
    // Groups that may still have animations on screen.
    std::vector<std::weak_ptr<AnimationGroup>> live;
    // Alive while the clock source is registered with the run loop (a reset of the loop drops it).
    std::weak_ptr<void> sourceToken;
    double lastFrame = -1;
};

Registry& registry() {
    static Registry r;
    // The clock source stays with the run loop (it finds no animation); the groups go.
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] {
        r.running.clear();
        r.live.clear();
        r.lastFrame = -1;
    });
    return r;
}

// Lets the host wake for animation frames (and the test clock step through them).
void ensureClockSource() {
    Registry& r = registry();
    if (!r.sourceToken.expired()) return;
    auto token = std::make_shared<int>(0);
    r.sourceToken = token;
    RunLoop::main().addClockSource([token] { return AnimationGroup::nextFrameTime(Clock::current().now()); },
                                   [token](double now) { registry().lastFrame = now; });
}

}  // namespace

AnimationGroup::AnimationGroup(double begin, double duration, unsigned options,
                               std::function<void(bool)> completion)
    : begin_(begin), duration_(duration), options_(options), completion_(std::move(completion)) {}

std::shared_ptr<AnimationGroup> AnimationGroup::current() {
    auto& running = registry().running;
    return running.empty() ? nullptr : running.back();
}

void AnimationGroup::run(const std::function<void()>& changes) {
    auto self = shared_from_this();
    Registry& r = registry();
    r.running.push_back(self);
    if (changes) changes();
    r.running.pop_back();
    if (running_ > 0) {
        r.live.push_back(self);
        ensureClockSource();
    }
    // Every animation of the group was replaced within its own call: it has ended early.
    double delay = cut_ && running_ == 0 ? 0 : std::max(0.0, begin_ + duration_ - Clock::current().now());
    RunLoop::main().performAfter(delay, self, [self] { self->end(!self->cut_); });
}

void AnimationGroup::added(const std::shared_ptr<View>& view, std::string key) {
    animations_.emplace_back(view, std::move(key));
    ++running_;
}

void AnimationGroup::cut() {
    if (ended_) return;
    cut_ = true;
    --running_;
    // While its call runs the group has not scheduled its end yet; run() does it.
    auto& running = registry().running;
    bool inCall = std::find(running.begin(), running.end(), shared_from_this()) != running.end();
    if (running_ > 0 || inCall) return;
    auto self = shared_from_this();
    RunLoop::main().cancelPerforms(this);
    RunLoop::main().performAfter(0, self, [self] { self->end(false); });
}

void AnimationGroup::end(bool finished) {
    if (ended_) return;
    ended_ = true;
    for (const auto& [weakView, key] : animations_)
        if (auto view = weakView.lock()) view->endAnimation(key, *this);
    animations_.clear();
    auto completion = std::move(completion_);
    if (completion) completion(finished);
}

bool AnimationGroup::anyRunning() {
    auto& live = registry().live;
    std::erase_if(live, [](const auto& weak) {
        auto group = weak.lock();
        return !group || group->ended_ || group->running_ <= 0;
    });
    return !live.empty();
}

std::optional<double> AnimationGroup::nextFrameTime(double now) {
    if (!anyRunning()) return std::nullopt;
    std::optional<double> next;
    double frame = registry().lastFrame + kFrameInterval;
    for (const auto& weak : registry().live) {
        auto group = weak.lock();
        // Before an animation starts nothing moves; after it ends its completion's turn draws the end.
        double end = group->begin_ + group->duration_;
        if (now >= end) continue;
        double at = now < group->begin_ ? group->begin_ : std::max(frame, group->begin_);
        next = next ? std::min(*next, at) : at;
    }
    return next;
}

}  // namespace kit
