#pragma once

#include "kit/base/Color.h"
#include "kit/ui/BarStyle.h"
#include "kit/ui/View.h"

#include <optional>

namespace kit {

// A bar the screens use as a backdrop: translucent or not, in its style, tinted. The tint colours the
// bar below system version 7.0 and only its items from 7.0, where the bar tint colours the bar
// (barBackgroundColor in BarStyle.h).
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
    std::optional<Color> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color) { barTintColor_ = color; }

  private:
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = false;
    std::optional<Color> tintColor_;
    std::optional<Color> barTintColor_;
};

}  // namespace kit
