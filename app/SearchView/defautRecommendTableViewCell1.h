#pragma once

#include "SearchView/defautRecommendTableViewCell1Delegate.h"
#include "kit/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace kit {
class GestureRecognizer;
}  // namespace kit

namespace talvex {

class VelkUIImageView;

// One recommended word of the search panel, shown as its picture. The row itself takes the taps (the
// table's own selection is not used) and reports its word and id.
class defautRecommendTableViewCell1 : public kit::TableViewCell {
  public:
    using kit::TableViewCell::TableViewCell;
    void init() override;

    void singleTap(kit::GestureRecognizer& recognizer);
    // Background and content view take the background view's frame moved 10 points left; a row without
    // a background view gives its content view an empty frame, and the picture hangs outside it, still
    // drawn, while touches there land on the row.
    void layoutSubviews() override;

    const std::shared_ptr<VelkUIImageView>& velkImageview() const { return velkImageview_; }
    void setVelkImageview(std::shared_ptr<VelkUIImageView> view) { velkImageview_ = std::move(view); }
    const std::string& searchWord() const { return searchWord_; }
    void setSearchWord(std::string word) { searchWord_ = std::move(word); }
    const std::string& searchID() const { return searchID_; }
    void setSearchID(std::string id) { searchID_ = std::move(id); }
    std::shared_ptr<defautRecommendTableViewCell1Delegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<defautRecommendTableViewCell1Delegate> delegate) {
        delegate_ = std::move(delegate);
    }

  private:
    std::shared_ptr<VelkUIImageView> velkImageview_;
    std::string searchWord_;
    std::string searchID_;
    std::weak_ptr<defautRecommendTableViewCell1Delegate> delegate_;
};

}  // namespace talvex
