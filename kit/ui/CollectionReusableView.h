#pragma once

#include "kit/ui/View.h"

#include <string>

namespace kit {

// A view that a grid makes from a registered class and reuses by its identifier: cells and the
// supplementary views of sections (headers, footers). Made with kit::make<T>(frame).
class CollectionReusableView : public View {
  public:
    CollectionReusableView() = default;
    explicit CollectionReusableView(Rect frame) : View(frame) {}

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Before the grid hands the view out again.
    virtual void prepareForReuse() {}

  private:
    friend class CollectionView;
    std::string reuseIdentifier_;
};

}  // namespace kit
