#pragma once

#include "kit/ui/View.h"

#include <memory>

namespace kit {

class Image;

// A view that shows a picture (or its highlighted picture while highlighted), placed by its content
// mode. It takes no touches unless told to.
class ImageView : public View {
  public:
    ImageView();
    explicit ImageView(Rect frame);
    // Sized to the picture, at the origin.
    explicit ImageView(std::shared_ptr<const Image> image,
                       std::shared_ptr<const Image> highlightedImage = nullptr);

    const std::shared_ptr<const Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image) { image_ = std::move(image); }
    const std::shared_ptr<const Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<const Image> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // What shows now: the highlighted picture while highlighted (when there is one), else the picture.
    std::shared_ptr<const Image> currentImage() const;

  private:
    std::shared_ptr<const Image> image_;
    std::shared_ptr<const Image> highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace kit
