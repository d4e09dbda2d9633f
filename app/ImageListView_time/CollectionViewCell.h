#pragma once

#include "kit/ui/CollectionViewCell.h"

#include <memory>
#include <string>

namespace kit {
class ImageView;
class Label;
}  // namespace kit

namespace talvex {

// One thumbnail of the wallpaper grid (106 x 162 points), loaded from its address.
class CollectionViewCell : public kit::CollectionViewCell {
  public:
    explicit CollectionViewCell(kit::Rect frame) : kit::CollectionViewCell(frame) {}
    void init() override;
    std::string className() const override { return "CollectionViewCell"; }
    void layoutSubviews() override;

    // address: the page's "root_site" and the item's path; the client query tail is added here.
    void setSmallImage(const std::string& address);

    const std::shared_ptr<kit::ImageView>& image() const { return image_; }
    void setImage(std::shared_ptr<kit::ImageView> image) { image_ = std::move(image); }
    // Built hidden with the cell and never written to.
    const std::shared_ptr<kit::Label>& label() const { return label_; }

  private:
    std::shared_ptr<kit::ImageView> image_;
    std::shared_ptr<kit::Label> label_;
};

}  // namespace talvex
