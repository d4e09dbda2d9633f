#pragma once

namespace talvex {

// What the error panel reports. A set delegate answers both; the defaults do nothing.
class SearchDataErrorViewControllerDelegate {
  public:
    virtual ~SearchDataErrorViewControllerDelegate() = default;

    // A one-finger tap on the panel outside its button.
    virtual void SearchDataErrorViewOnClick() {}
    // The refresh button was pressed.
    virtual void SearchDataErrorViewRefreshBtnOnClick() {}
};

}  // namespace talvex
