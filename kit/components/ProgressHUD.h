#pragma once

#include "kit/ui/View.h"

#include <memory>
#include <string>

namespace kit {

class ActivityIndicatorView;
class ImageView;
class Label;
class Timer;
class Window;

// What the HUD does around its panel.
enum ProgressHUDMaskType : unsigned {
    ProgressHUDMaskTypeNone = 1,      // nothing drawn, touches go through to the screens beneath
    ProgressHUDMaskTypeClear = 2,     // nothing drawn, every touch taken
    ProgressHUDMaskTypeBlack = 3,     // the screen dimmed with black at 50%, every touch taken
    ProgressHUDMaskTypeGradient = 4,  // a radial gradient darkening towards the edges, every touch taken
};

// The one progress HUD of the process: a black panel at 80% opacity with white text, centred in a
// full-screen window of its own at the status bar's level. Used through the class operations, which all
// change that one HUD in place. Main thread only; times run on the kit clock.
class ProgressHUD : public View {
  public:
    static constexpr double FadeDuration = 0.15;
    // A success or error message dismisses itself this long after it was shown.
    static constexpr double MessageDuration = 1.0;
    // The panel's size at the end of the fade-out, as a share of its size.
    static constexpr float DismissScale = 0.8f;

    // A turning spinner and status (none: the spinner alone) until dismissed or changed by another call;
    // it cancels a message's self-dismissal. A mask type other than 1 to 4 counts as none. Fades in over
    // FadeDuration when the HUD was not showing.
    static void showWithStatus(const std::string& status, unsigned maskType);
    static void showWithMaskType(unsigned maskType);
    // The error or success picture with status, dismissed MessageDuration later. Shown over a showing
    // HUD, it keeps that HUD's mask until it has gone; otherwise it shows without mask. A later call
    // replaces the message and its timer.
    static void showErrorWithStatus(const std::string& status);
    static void showSuccessWithStatus(const std::string& status);
    // Fades out over FadeDuration while the panel shrinks to DismissScale, then takes the HUD's window
    // away and makes the application's window key again. Nothing changes when no HUD shows.
    static void dismiss();
    // Whether the HUD fully shows: from a show call until dismiss, or until a message's time is up.
    static bool isVisible();

    // The shared HUD, for the painter and tests.
    static std::shared_ptr<ProgressHUD> sharedView();

    ProgressHUD();
    ~ProgressHUD() override;
    void init() override;

    unsigned maskType() const { return maskType_; }
    const std::shared_ptr<View>& panel() const { return panel_; }
    const std::shared_ptr<Label>& statusLabel() const { return label_; }
    const std::shared_ptr<ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<ImageView>& iconView() const { return icon_; }
    // The HUD's window while the HUD is on screen.
    const std::shared_ptr<Window>& overlayWindow() const { return window_; }

  private:
    bool isShowing() const;
    void show(const std::string& status, unsigned maskType);
    void showMessage(const std::string& status, const std::string& iconName);
    void setMaskType(unsigned maskType);
    void placePanel();
    void fadeOut();
    void remove();
    void stopTimer();

    std::shared_ptr<Window> window_;
    std::shared_ptr<ImageView> gradient_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<ImageView> icon_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Timer> timer_;
    unsigned maskType_ = ProgressHUDMaskTypeNone;
    // Counts shows and dismissals, so that the end of a fade-out that a show overtook removes nothing.
    unsigned generation_ = 0;
};

}  // namespace kit
