/*
 * Reads bounds and scale from the current device profile at each call; the shared screen stores
 * neither.
 */
#include "kit/ui/Screen.h"

#include "kit/base/DeviceProfile.h"

namespace kit {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    return DeviceProfile::current().screenBounds();
}

float Screen::scale() const {
    return DeviceProfile::current().scale();
}

}  // namespace kit
