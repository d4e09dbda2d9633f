#pragma once

#include "kit/ui/View.h"

#include <memory>
#include <string>

namespace kit {

class Label;

enum class TableViewCellStyle { Default, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator };
// How a selected or highlighted row shows; None: it looks as any other.
enum class TableViewCellSelectionStyle { None, Blue, Gray };

// One row of a table: a background view, a content view (where subclasses add their views) with the
// text label, and an accessory at the right edge that narrows the content view. Make with
// kit::make<T>(style, reuseIdentifier); subclasses build their views in an init() that calls this one's.
class TableViewCell : public View {
  public:
    static constexpr float DefaultHeight = 44;
    static constexpr float AccessoryWidth = 33;

    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    void init() override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    // Behind the content view, filling the cell; none by default.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    // The text label moves right by level times width.
    float indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(float width);
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level);

    bool isSelected() const { return selected_; }
    // The table calls it when the row's selection changes and when it hands the cell out.
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // Before the table hands a reused cell out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

  private:
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<View> backgroundView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    float indentationWidth_ = 10;
    int indentationLevel_ = 0;
    bool selected_ = false;
    bool highlighted_ = false;
    InitCheck initCheck_{this};
};

}  // namespace kit
