#pragma once

namespace talvex {

// What the list's top bar reports: its two buttons. A set delegate answers both; the defaults do
// nothing.
class TopNavigationDelegate {
  public:
    virtual ~TopNavigationDelegate() = default;

    virtual void toSearchBtnOnClick() {}
    virtual void toCatalogBtnOnClick() {}
};

}  // namespace talvex
