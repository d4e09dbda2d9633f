#pragma once

#include "kit/base/Color.h"
#include "kit/ui/View.h"

#include <optional>

namespace kit {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner: 37 points square in the large style, 20 otherwise. Hidden while stopped unless told
// otherwise; the painter turns it with the clock from animationStartTime.
class ActivityIndicatorView : public View {
  public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    // The spinner's colour; none: the style's (white, or grey for the grey style).
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> color) { color_ = color; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    double animationStartTime() const { return startTime_; }

  private:
    ActivityIndicatorViewStyle style_;
    std::optional<Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    double startTime_ = 0;
};

}  // namespace kit
