/*
 * Converts a touch's stored window coordinates into a view's own; for a null view they are
 * returned unchanged.
 */
#include "kit/ui/Touch.h"

#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

Point inView(Point inWindow, const View* view, const std::shared_ptr<Window>& window) {
    if (!view) return inWindow;
    // If the window is gone, the null pointer makes View take the point as being in its root's
    // coordinates.
    return view->convertPointFromView(inWindow, window.get());
}

}  // namespace

Point Touch::locationInView(const View* view) const {
    return inView(location_, view, window());
}

Point Touch::previousLocationInView(const View* view) const {
    return inView(previous_, view, window());
}

}  // namespace kit
