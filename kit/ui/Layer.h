#pragma once

#include "kit/base/Color.h"

namespace kit {

class View;

// The drawing state of a view that the layer holds: corners, border, clipping, running animations.
// Every view has exactly one; it lives and dies with its view.
class Layer {
  public:
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    float cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(float radius) { cornerRadius_ = radius; }
    float borderWidth() const { return borderWidth_; }
    void setBorderWidth(float width) { borderWidth_ = width; }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color color) { borderColor_ = color; }
    // The same flag as the view's clipsToBounds.
    bool masksToBounds() const;
    void setMasksToBounds(bool masks);

    // Ends every running animation of the view (not of its subviews): the view shows its model values
    // at once and the animations' completions run with finished = false on the next run-loop turn.
    void removeAllAnimations();

  private:
    friend class View;
    explicit Layer(View& view) : view_(view) {}

    View& view_;
    float cornerRadius_ = 0;
    float borderWidth_ = 0;
    Color borderColor_ = Color::black();
};

}  // namespace kit
