#pragma once

#include "kit/base/Value.h"

namespace kit {

// The view trees of the visible windows as a JSON value, for scripts and people to read:
// {"windows": [node, ...]} back to front, each node {"class", "frame": [x, y, width, height] in screen
// points as shown now, "hidden", "alpha", "subviews": [...]}, with "text" (labels, button titles, text
// inputs, placeholders as "placeholder"), "image" (where the picture shown came from: resource name,
// file or URL) and "backgroundImage" (buttons) where the view has them, and "level" for windows.
Value dumpScreen();

}  // namespace kit
