/*
 * Shows one process-wide progress panel in its own window, as a spinner or as a message that
 * dismisses itself. The class operations act on the shared view: show makes the window if there is
 * none, sets mask and text, lays out the panel and fades in, while showMessage builds on show,
 * swaps the spinner for an icon and starts a timer. fadeOut ends in remove, which gives the window
 * up. Cancelling the timer and counting generations keep an earlier dismissal from ending a later
 * show.
 */
#include "kit/components/ProgressHUD.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {
namespace {

constexpr float kMinPanelSide = 100;
constexpr float kMaxTextWidth = 200;
constexpr float kTextMargin = 12;
// Leaves room for the mark above the text: the icon, 28 high and centred at 36, spans 22 to 50,
// and the text starts at 66.
constexpr float kTextTop = 66;
constexpr float kMarkCentreWithText = 36;
constexpr float kIconSide = 28;
constexpr float kCornerRadius = 10;
constexpr float kGradientEdgeAlpha = 0.75f;

// Clear in the middle, darkening to black at kGradientEdgeAlpha at the distance of the shorter side.
std::shared_ptr<const Image> radialGradient(Size size) {
    int width = std::max(1, int(size.width)), height = std::max(1, int(size.height));
    // For 320 by 480 the radius is 320. A corner pixel lies about 288 from the centre, so its
    // alpha is 0.75 * 288 / 320, about 0.67, stored as 172.
    float radius = float(std::min(width, height));
    Pixels pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float distance = std::hypot(x + 0.5f - width / 2.0f, y + 0.5f - height / 2.0f);
            float alpha = kGradientEdgeAlpha * std::min(1.0f, distance / radius);
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint32_t(std::lround(alpha * 255)) << 24;
        }
    }
    return Image::fromPixels(width, height, std::move(pixels));
}

}  // namespace

std::shared_ptr<ProgressHUD> ProgressHUD::sharedView() {
    static std::shared_ptr<ProgressHUD> hud;
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] {
        if (!hud) return;
        // The HUD and its window hold each other: part them.
        hud->removeFromSuperview();
        hud->window_.reset();
        hud.reset();
    });
    if (!hud) hud = make<ProgressHUD>();
    return hud;
}

ProgressHUD::ProgressHUD() = default;

ProgressHUD::~ProgressHUD() {
    stopTimer();
}

void ProgressHUD::init() {
    View::init();
    setAlpha(0);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    panel_ = make<View>();
    panel_->setBackgroundColor(Color::black().withAlpha(0.8f));
    panel_->layer().setCornerRadius(kCornerRadius);
    panel_->setClipsToBounds(true);
    addSubview(panel_);
    spinner_ = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    panel_->addSubview(spinner_);
    icon_ = make<ImageView>(Rect{0, 0, kIconSide, kIconSide});
    icon_->setContentMode(ContentMode::ScaleAspectFit);
    panel_->addSubview(icon_);
    label_ = make<Label>();
    label_->setFont(Font::boldSystemFontOfSize(16));
    label_->setTextColor(Color::white());
    label_->setBackgroundColor(Color::clear());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(LineBreakMode::WordWrap);
    panel_->addSubview(label_);
}

// The class operations.

void ProgressHUD::showWithStatus(const std::string& status, unsigned maskType) {
    sharedView()->show(status, maskType);
}

void ProgressHUD::showWithMaskType(unsigned maskType) {
    sharedView()->show({}, maskType);
}

void ProgressHUD::showErrorWithStatus(const std::string& status) {
    sharedView()->showMessage(status, "hud_error");
}

void ProgressHUD::showSuccessWithStatus(const std::string& status) {
    sharedView()->showMessage(status, "hud_success");
}

void ProgressHUD::dismiss() {
    sharedView()->fadeOut();
}

bool ProgressHUD::isVisible() {
    return sharedView()->isShowing();
}

// The shared HUD.

bool ProgressHUD::isShowing() const {
    // The window alone does not tell, since it stays until a fade-out has ended; only full alpha
    // marks a HUD that is not on its way out.
    return window_ && alpha() == 1;
}

// Puts the HUD on screen with the spinner, fading in when it was not showing.
void ProgressHUD::show(const std::string& status, unsigned maskType) {
    stopTimer();
    // A show during a fade-out makes the generation captured there stale, so the end of that fade
    // leaves the window alone.
    ++generation_;
    bool wasShowing = isShowing();
    // Made anew after each removal; a show that overtakes a fade-out finds the old window and uses
    // it again. The frame is set before the mask, whose gradient is sized from the bounds.
    if (!window_) {
        window_ = make<Window>();
        window_->setWindowLevel(Window::LevelStatusBar);
        setFrame(window_->bounds());
        window_->addSubview(self<View>());
    }
    setMaskType(maskType);
    label_->setText(status);
    icon_->setHidden(true);
    spinner_->startAnimating();
    // Needs the new text, and also gives the panel back the full size that an interrupted fade-out
    // had shrunk.
    placePanel();
    window_->makeKeyAndVisible();
    // Starting from the current state lets an overtaken fade-out turn round at the opacity it had
    // reached; a HUD already showing changes its content without a fade.
    if (!wasShowing)
        View::animate(FadeDuration, 0, AnimationOptionBeginFromCurrentState | AnimationOptionCurveEaseOut,
                      [this] { setAlpha(1); });
}

void ProgressHUD::showMessage(const std::string& status, const std::string& iconName) {
    // The mask is chosen before show changes anything. show also clears the old timer, hides the
    // icon and starts the spinner, so the lines below must follow it.
    show(status, isShowing() ? maskType_ : ProgressHUDMaskTypeNone);
    spinner_->stopAnimating();
    icon_->setImage(Image::named(iconName));
    icon_->setHidden(false);
    timer_ =
        RunLoop::main().scheduleTimer(MessageDuration, false, self<ProgressHUD>(), &ProgressHUD::fadeOut);
}

void ProgressHUD::setMaskType(unsigned maskType) {
    maskType_ = maskType >= ProgressHUDMaskTypeNone && maskType <= ProgressHUDMaskTypeGradient
                    ? maskType
                    : ProgressHUDMaskTypeNone;
    setBackgroundColor(maskType_ == ProgressHUDMaskTypeBlack ? Color::black().withAlpha(0.5f)
                                                             : Color::clear());
    // Built at the first use and then kept, only hidden for other masks. Index 0 puts it beneath
    // the panel.
    if (maskType_ == ProgressHUDMaskTypeGradient && !gradient_) {
        gradient_ = make<ImageView>(radialGradient(bounds().size));
        gradient_->setFrame(bounds());
        gradient_->setContentMode(ContentMode::ScaleToFill);
        gradient_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        insertSubviewAtIndex(gradient_, 0);
    }
    if (gradient_) gradient_->setHidden(maskType_ != ProgressHUDMaskTypeGradient);
    // Without a mask the HUD's window takes no touch at all, so they reach the windows beneath.
    window_->setUserInteractionEnabled(maskType_ != ProgressHUDMaskTypeNone);
}

// Sizes the panel to its text (wrapped at kMaxTextWidth) and centres it on the screen.
void ProgressHUD::placePanel() {
    const std::string& text = label_->text();
    Size textSize;
    if (!text.empty()) {
        Size line = label_->font()->sizeOfText(text);
        float lines = std::max(1.0f, std::ceil(line.width / kMaxTextWidth));
        textSize = {std::min(line.width, kMaxTextWidth), lines * std::ceil(label_->font()->lineHeight())};
    }
    float width = std::max(kMinPanelSide, textSize.width + 2 * kTextMargin);
    float height =
        text.empty() ? kMinPanelSide : std::max(kMinPanelSide, textSize.height + kTextTop + kTextMargin);
    Rect area = bounds();
    panel_->setFrame(
        {std::round((area.width() - width) / 2), std::round((area.height() - height) / 2), width, height});
    Point mark{width / 2, text.empty() ? height / 2 : kMarkCentreWithText};
    spinner_->setCenter(mark);
    icon_->setCenter(mark);
    label_->setFrame({(width - textSize.width) / 2, kTextTop, textSize.width, textSize.height});
    label_->setHidden(text.empty());
}

void ProgressHUD::fadeOut() {
    stopTimer();
    // A second dismissal during the fade stops here, so the generation stays as the running fade
    // captured it and that fade still removes the HUD.
    if (!isShowing()) return;
    unsigned generation = ++generation_;
    Rect panel = panel_->bounds();
    auto weak = weak_from_this();
    View::animate(
        FadeDuration, 0, AnimationOptionCurveEaseIn,
        [this, panel] {
            setAlpha(0);
            panel_->setBounds({panel.origin, {panel.width() * DismissScale, panel.height() * DismissScale}});
        },
        [weak, generation](bool) {
            // The weak pointer covers a HUD that is gone before the fade ends. If the fade
            // captured 5 and a show has raised the counter to 6, nothing is removed.
            auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
            if (self && self->generation_ == generation) self->remove();
        });
}

// Takes the HUD and its window off the screen; the application's window (the frontmost of the normal
// level) becomes key again.
void ProgressHUD::remove() {
    // Leaving the window breaks the ownership cycle between the two; the window is hidden before
    // its pointer is dropped.
    removeFromSuperview();
    if (window_) window_->setHidden(true);
    window_.reset();
    auto windows = Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->windowLevel() == Window::LevelNormal) {
            (*it)->makeKeyWindow();
            break;
        }
    }
}

void ProgressHUD::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace kit
