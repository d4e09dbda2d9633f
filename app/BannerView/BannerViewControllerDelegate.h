#pragma once

namespace talvex {

// What the category banner tells the list.
class BannerViewControllerDelegate {
  public:
    virtual ~BannerViewControllerDelegate() = default;

    // A one-finger tap on the banner, after its usage report.
    virtual void BannerViewControllerOnClick() {}
};

}  // namespace talvex
