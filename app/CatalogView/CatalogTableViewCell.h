#pragma once

#include "kit/base/Color.h"
#include "kit/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace kit {
class Label;
}

namespace talvex {

// One row of the category menu: the name centred in grey, a colour bar at the right edge and a hairline
// at the top. The menu sizes the bar and sets the texts; the row keeps its colour and turns its title
// white while it is selected.
class CatalogTableViewCell : public kit::TableViewCell {
  public:
    static constexpr float RowHeight = 75;
    static constexpr float BarWidth = 10;

    CatalogTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);
    void init() override;

    const std::shared_ptr<kit::View>& bgview() const { return bgview_; }
    void setBgview(std::shared_ptr<kit::View> view) { bgview_ = std::move(view); }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<kit::Label> label) { titleLabel_ = std::move(label); }
    const std::shared_ptr<kit::View>& lineView() const { return lineView_; }
    void setLineView(std::shared_ptr<kit::View> view) { lineView_ = std::move(view); }

    kit::Color bgColor() const { return bgColor_; }
    void setAnimationBackgroundColor(kit::Color color);
    void setSelected(bool selected, bool animated) override;

    std::string className() const override { return "CatalogTableViewCell"; }

  private:
    std::shared_ptr<kit::View> bgview_;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::View> lineView_;
    kit::Color bgColor_ = kit::Color::clear();
};

}  // namespace talvex
