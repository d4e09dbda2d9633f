/*
 * Constructs the bar, either empty or with a frame handed to View.
 */
#include "kit/ui/Toolbar.h"

namespace kit {

Toolbar::Toolbar() = default;

Toolbar::Toolbar(Rect frame) : View(frame) {}

}  // namespace kit
