#pragma once

#include "kit/ui/CollectionReusableView.h"

#include <memory>

namespace kit {

// One item of a grid: an optional background view, the selected background view (shown while the cell
// is highlighted or selected) and the content view, where subclasses add their views in an init() that
// calls this one's.
class CollectionViewCell : public CollectionReusableView {
  public:
    CollectionViewCell() = default;
    explicit CollectionViewCell(Rect frame) : CollectionReusableView(frame) {}
    void init() override;

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    void layoutSubviews() override;

  private:
    void showSelectedBackground();

    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
    InitCheck initCheck_{this};
};

}  // namespace kit
