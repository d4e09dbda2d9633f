#pragma once

namespace talvex {

// What the share composer tells its owner.
class SinaWeiboShareViewControllerDelegate {
  public:
    virtual ~SinaWeiboShareViewControllerDelegate() = default;

    // The composer has closed: published, left with its back button, or the sign-in ended without one.
    virtual void SinaWeiboShareViewControllerCloseBtnClicked() {}
};

}  // namespace talvex
