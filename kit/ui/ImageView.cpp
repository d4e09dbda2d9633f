/*
 * Chooses which of two pictures shows and, when built from a picture, takes its size.
 */
#include "kit/ui/ImageView.h"

#include "kit/graphics/Image.h"

namespace kit {

ImageView::ImageView() {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

// The View base is built before image_, so the size is read before the picture is moved away.
ImageView::ImageView(std::shared_ptr<const Image> image, std::shared_ptr<const Image> highlightedImage)
    : View(Rect{{0, 0}, image ? image->size() : Size{}}),
      image_(std::move(image)),
      highlightedImage_(std::move(highlightedImage)) {
    setUserInteractionEnabled(false);
}

std::shared_ptr<const Image> ImageView::currentImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

}  // namespace kit
