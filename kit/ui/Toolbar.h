#pragma once

#include "kit/base/Color.h"
#include "kit/ui/BarStyle.h"
#include "kit/ui/View.h"

#include <optional>

namespace kit {

// A bar the screens use as a backdrop: translucent or not, in its style, tinted.
class Toolbar : public View {
  public:
    Toolbar();
    explicit Toolbar(Rect frame);

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    std::optional<Color> tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color) { tintColor_ = color; }

  private:
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = false;
    std::optional<Color> tintColor_;
};

}  // namespace kit
