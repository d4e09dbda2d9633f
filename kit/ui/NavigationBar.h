#pragma once

#include "kit/base/Color.h"
#include "kit/ui/BarStyle.h"
#include "kit/ui/View.h"

#include <map>
#include <memory>
#include <optional>

namespace kit {

class Image;
class NavigationItem;

// The bar at the top of a navigation controller: its style, tint and pictures, and the item of the
// top screen. The tint colours the bar below system version 7.0 and only its items from 7.0, where
// the bar tint colours the bar (barBackgroundColor in BarStyle.h).
class NavigationBar : public View {
  public:
    static constexpr float Height = 44;

    NavigationBar();

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    std::optional<Color> tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color) { tintColor_ = color; }
    std::optional<Color> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color) { barTintColor_ = color; }
    // A null picture clears it.
    void setBackgroundImage(std::shared_ptr<const Image> image, BarMetrics metrics);
    std::shared_ptr<const Image> backgroundImage(BarMetrics metrics) const;
    // The item of the screen on top of the navigation controller.
    std::shared_ptr<NavigationItem> topItem() const { return topItem_; }
    void setTopItem(std::shared_ptr<NavigationItem> item) { topItem_ = std::move(item); }

  private:
    BarStyle barStyle_ = BarStyle::Default;
    std::optional<Color> tintColor_;
    std::optional<Color> barTintColor_;
    std::map<BarMetrics, std::shared_ptr<const Image>> backgroundImages_;
    std::shared_ptr<NavigationItem> topItem_;
};

}  // namespace kit
