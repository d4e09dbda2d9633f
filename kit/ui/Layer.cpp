/*
 * Forwards clipping and animation removal to the view, which alone holds that state.
 */
#include "kit/ui/Layer.h"

#include "kit/ui/View.h"

namespace kit {

bool Layer::masksToBounds() const {
    return view_.clipsToBounds();
}

void Layer::setMasksToBounds(bool masks) {
    view_.setClipsToBounds(masks);
}

void Layer::removeAllAnimations() {
    view_.removeAnimations();
}

}  // namespace kit
