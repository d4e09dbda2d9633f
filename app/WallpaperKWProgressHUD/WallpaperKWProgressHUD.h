#pragma once

#include "kit/components/ProgressHUD.h"

namespace talvex {

// The program's HUD: every screen shows its short messages through these class operations
// (showWithStatus, showSuccessWithStatus, showErrorWithStatus, dismiss, isVisible), which all act on
// the one shared HUD. It adds nothing of its own, so that a message started by one screen can be
// ended by another.
class WallpaperKWProgressHUD : public kit::ProgressHUD {
  public:
    using kit::ProgressHUD::ProgressHUD;
};

}  // namespace talvex
