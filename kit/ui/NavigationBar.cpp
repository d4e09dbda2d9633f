/*
 * Keeps at most one background picture per bar metrics and starts the bar at 320 by 44 points.
 */
#include "kit/ui/NavigationBar.h"

#include "kit/graphics/Image.h"

namespace kit {

NavigationBar::NavigationBar() : View(Rect{0, 0, 320, Height}) {}

void NavigationBar::setBackgroundImage(std::shared_ptr<const Image> image, BarMetrics metrics) {
    if (image)
        backgroundImages_[metrics] = std::move(image);
    else
        backgroundImages_.erase(metrics);
}

// Metrics without a picture give null; no other metrics are tried.
std::shared_ptr<const Image> NavigationBar::backgroundImage(BarMetrics metrics) const {
    auto it = backgroundImages_.find(metrics);
    return it == backgroundImages_.end() ? nullptr : it->second;
}

}  // namespace kit
