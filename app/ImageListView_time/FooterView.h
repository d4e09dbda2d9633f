#pragma once

#include "kit/ui/CollectionReusableView.h"

#include <memory>
#include <string>

namespace kit {
class Label;
}

namespace talvex {

// The grid's footer kind; the list gives footers no height, so none ever shows.
class FooterView : public kit::CollectionReusableView {
  public:
    explicit FooterView(kit::Rect frame) : kit::CollectionReusableView(frame) {}
    void init() override;
    std::string className() const override { return "FooterView"; }

    const std::shared_ptr<kit::Label>& label() const { return label_; }

  private:
    std::shared_ptr<kit::Label> label_;
};

}  // namespace talvex
