#pragma once

#include "kit/ui/ViewController.h"

#include <memory>
#include <string>

namespace kit {
class Label;
}

namespace talvex {

// The one wallpaper list of the frame's centre panel. Other screens configure it (type, category or
// search word) and restart it with initNewCateShow; for now it shows the name of what it holds.
class ImageListViewController : public kit::ViewController {
  public:
    // 0 a search result, 1 the daily list, 2 a category list.
    int listType() const { return listType_; }
    void setListType(int type) { listType_ = type; }
    const std::string& cate_id() const { return cate_id_; }
    void setCate_id(std::string cateId) { cate_id_ = std::move(cateId); }
    // As received: a category's name may carry GB 18030 escapes, which only the title removes.
    const std::string& cate_name() const { return cate_name_; }
    void setCate_name(std::string name) { cate_name_ = std::move(name); }
    // Makes the list a search list for word (kept as typed; never unescaped).
    void setSearchWord(const std::string& word, const std::string& searchId);

    // Restarts the list for its category or word.
    void initNewCateShow();
    // Keeps the grid position of a category or daily list under its id in "imagelistPositionByCate".
    void ThisCateSaveScrollPosition();

    // The title on the list's bar.
    std::string topTitle() const;

    void viewDidLoad() override;

  private:
    void showTitle();

    int listType_ = 0;
    std::string cate_id_;
    std::string cate_name_;
    float gridOffset_ = 0;
    std::shared_ptr<kit::Label> titleLabel_;
};

}  // namespace talvex
