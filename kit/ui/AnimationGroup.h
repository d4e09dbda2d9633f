#pragma once

#include "kit/ui/AnimationOptions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

class View;

// The animations made by one call of View::animate: their timing, their completion and which of them
// still run. The running animation of a property lives in its view and points to its group.
class AnimationGroup : public std::enable_shared_from_this<AnimationGroup> {
  public:
    AnimationGroup(double begin, double duration, unsigned options, std::function<void(bool)> completion);

    // The group whose animate call is running now (changes made now animate in it); none outside.
    static std::shared_ptr<AnimationGroup> current();
    // Runs changes as the current group and schedules its completion.
    void run(const std::function<void()>& changes);

    double begin() const { return begin_; }
    double duration() const { return duration_; }
    AnimationCurve curve() const { return animationCurveOf(options_); }
    bool beginsFromCurrentState() const { return options_ & AnimationOptionBeginFromCurrentState; }
    bool allowsUserInteraction() const { return options_ & AnimationOptionAllowUserInteraction; }
    bool hasEnded() const { return ended_; }

    // A view's property started animating in this group.
    void added(const std::shared_ptr<View>& view, std::string key);
    // One of its animations was ended early (replaced, or its view's animations removed).
    void cut();

    // Whether any group has an animation that still runs; when the painter must draw next for them.
    static bool anyRunning();
    static std::optional<double> nextFrameTime(double now);

  private:
    void end(bool finished);

    double begin_;
    double duration_;
    unsigned options_;
    std::function<void(bool)> completion_;
    std::vector<std::pair<std::weak_ptr<View>, std::string>> animations_;
    int running_ = 0;
    bool cut_ = false;
    bool ended_ = false;
};

}  // namespace kit
