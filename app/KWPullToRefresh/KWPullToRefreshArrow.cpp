/*
 * Creates a transparent view that is hidden from the start.
 */
#include "KWPullToRefreshArrow.h"

namespace talvex {

KWPullToRefreshArrow::KWPullToRefreshArrow(kit::Rect frame) : kit::View(frame) {
    setBackgroundColor(kit::Color::clear());
    setHidden(true);
}

}  // namespace talvex
