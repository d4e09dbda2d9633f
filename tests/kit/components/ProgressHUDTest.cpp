/*
 * Shows and dismisses the shared ProgressHUD over an application window and checks what is drawn,
 * which window is key and whether taps get through. The fixture builds that window with a tap
 * counter, and the tests move time forward with advance(), so fades and self-dismissal are checked
 * at chosen moments. A synthesized tap uses up time on the same clock, which matters where a check
 * falls inside a fade.
 */
#include "kit/components/ProgressHUD.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/storage/Bundle.h"
#include "kit/testing/Environment.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TouchSynthesizer.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kit {
namespace {

// The application's own window with a screen that counts the taps reaching it.
class ProgressHUDTest : public testing::Environment {
  protected:
    ProgressHUDTest() {
        Application::reset();
        // The two message pictures, found by name in the resources.
        auto pixel = Image::fromPixels(1, 1, {0xFF000000u})->pngData();
        // Both files hold the same single pixel, so the tests tell them apart by the image's
        // origin, not its content. Each temporary stream closes at the end of its statement,
        // leaving the file complete before it is looked up.
        for (const char* name : {"hud_success", "hud_error"})
            std::ofstream(home() / (std::string(name) + ".png"), std::ios::binary) << *pixel;
        Bundle::setResourceRoot(home());
        auto screen = make<ViewController>();
        auto tap = make<TapGestureRecognizer>();
        tap->addTarget(std::weak_ptr<void>(), [this](GestureRecognizer&) { ++appTaps_; });
        screen->view()->addGestureRecognizer(tap);
        appWindow_ = make<Window>();
        appWindow_->setRootViewController(screen);
        appWindow_->makeKeyAndVisible();
        drain();
    }
    // Application and Bundle are changed through static calls, so they are put back here for
    // whatever test runs next.
    ~ProgressHUDTest() override {
        Application::reset();
        Bundle::setResourceRoot(resourceRoot_);
    }

    // Whether a tap away from the HUD's panel reaches the application.
    bool tapReachesApp() {
        // The counter keeps growing through a test, so a tap is judged by the change and not by
        // the total.
        int before = appTaps_;
        touch_.tapAt({160, 40});
        return appTaps_ > before;
    }
    // Recognises the HUD's window by its level. A window that is still fading counts as showing
    // for as long as it is listed.
    static bool hudWindowShows() {
        auto windows = Window::windows();
        return std::any_of(windows.begin(), windows.end(),
                           [](const auto& w) { return w->windowLevel() == Window::LevelStatusBar; });
    }
    static std::shared_ptr<ProgressHUD> hud() { return ProgressHUD::sharedView(); }

    static std::string iconName() {
        auto image = hud()->iconView()->image();
        return image ? image->origin() : "";
    }

    // Read during member initialisation, before the constructor body replaces the root; the
    // destructor needs the earlier value.
    const std::filesystem::path resourceRoot_ = Bundle::resourceRoot();
    std::shared_ptr<Window> appWindow_;
    int appTaps_ = 0;
    // Waiting inside a tap goes through advance(), so a tap moves fades and timers along too.
    TouchSynthesizer touch_{[this](double seconds) { advance(seconds); }};
};

TEST_F(ProgressHUDTest, EachMaskDrawsItsOwnAndOnlyNoneLetsTouchesThrough) {
    struct Case {
        unsigned mask;
        unsigned effective;
        bool touchesPass;
        Color background;
        bool gradient;
    };
    const Color clear = Color::clear();
    // Masks are passed as raw numbers: 1 to 4 select the four kinds, while 0 and 9 lie outside
    // that range and must act as None.
    const std::vector<Case> cases{
        {1, ProgressHUDMaskTypeNone, true, clear, false},
        {2, ProgressHUDMaskTypeClear, false, clear, false},
        {3, ProgressHUDMaskTypeBlack, false, Color::black().withAlpha(0.5f), false},
        {4, ProgressHUDMaskTypeGradient, false, clear, true},
        {0, ProgressHUDMaskTypeNone, true, clear, false},
        {9, ProgressHUDMaskTypeNone, true, clear, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        ProgressHUD::showWithStatus("加载中...", c.mask);
        // Long enough for the fade-in, which the next test finds finished after 0.075 + 0.08 =
        // 0.155 s.
        advance(0.2);
        EXPECT_EQ(hud()->maskType(), c.effective);
        EXPECT_EQ(hud()->backgroundColor(), c.background);
        // The gradient is recognised as a visible image view with an image that fills its
        // superview, so a smaller picture does not count.
        bool gradientShows =
            std::any_of(hud()->subviews().begin(), hud()->subviews().end(), [](const auto& v) {
                auto image = std::dynamic_pointer_cast<ImageView>(v);
                return image && !image->isHidden() && image->image() &&
                       image->frame() == image->superview()->bounds();
            });
        EXPECT_EQ(gradientShows, c.gradient);
        EXPECT_EQ(tapReachesApp(), c.touchesPass);
        ProgressHUD::dismiss();
        advance(0.2);
        // Once the HUD has gone, even a mask that blocked touches must leave nothing in the way.
        EXPECT_TRUE(tapReachesApp());
    }
}

TEST_F(ProgressHUDTest, ShowingFadesInAndTheHUDWindowLiesAboveTheApplication) {
    ProgressHUD::showWithStatus("加载中...", ProgressHUDMaskTypeBlack);
    EXPECT_TRUE(ProgressHUD::isVisible());
    // The presentation value is what is on screen mid-animation, so it starts near 0 and climbs.
    EXPECT_NEAR(hud()->presentationAlpha(), 0, 0.01);
    advance(0.075);
    EXPECT_GT(hud()->presentationAlpha(), 0);
    EXPECT_LT(hud()->presentationAlpha(), 1);
    advance(0.08);
    EXPECT_FLOAT_EQ(hud()->presentationAlpha(), 1);

    auto windows = Window::windows();
    // The application's window and the HUD's; the HUD's comes last in the list.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows.back()->windowLevel(), Window::LevelStatusBar);
    EXPECT_TRUE(windows.back()->isKeyWindow());
    EXPECT_TRUE(hud()->spinner()->isAnimating());
    EXPECT_TRUE(hud()->iconView()->isHidden());
    EXPECT_EQ(hud()->statusLabel()->text(), "加载中...");
    Point centre = hud()->panel()->frame().center();
    EXPECT_FLOAT_EQ(centre.x, windows.back()->bounds().midX());
    EXPECT_FLOAT_EQ(centre.y, windows.back()->bounds().midY());
}

TEST_F(ProgressHUDTest, DismissFadesAndShrinksThenGivesTheScreenBack) {
    ProgressHUD::showWithMaskType(ProgressHUDMaskTypeBlack);
    advance(0.2);
    // Measured before dismissing, as the reference for the shrinking panel.
    Size full = hud()->panel()->bounds().size;

    ProgressHUD::dismiss();
    EXPECT_FALSE(ProgressHUD::isVisible());
    advance(0.075);
    EXPECT_GT(hud()->presentationAlpha(), 0);
    EXPECT_LT(hud()->presentationAlpha(), 1);
    float width = hud()->panel()->presentationBounds().width();
    EXPECT_LT(width, full.width);
    // Halfway through, the width lies strictly between full size and full size times DismissScale.
    EXPECT_GT(width, full.width * ProgressHUD::DismissScale);
    EXPECT_TRUE(hudWindowShows());
    // Still masked while it fades: the tap takes 0.05 s, ending before the fade does.
    EXPECT_FALSE(tapReachesApp());

    // Time since dismiss is now 0.075 + 0.05 for the tap + 0.03 = 0.155 s, just past the fade.
    advance(0.03);
    EXPECT_FALSE(hudWindowShows());
    EXPECT_TRUE(appWindow_->isKeyWindow());
    EXPECT_TRUE(tapReachesApp());

    // Nothing shows: dismissing again changes nothing.
    ProgressHUD::dismiss();
    advance(0.2);
    EXPECT_FALSE(hudWindowShows());
    EXPECT_TRUE(appWindow_->isKeyWindow());
}

TEST_F(ProgressHUDTest, AMessageDismissesItselfAfterASecondAndALaterOneReplacesItsTimer) {
    ProgressHUD::showErrorWithStatus("加载失败,请检查网络连接");
    EXPECT_TRUE(ProgressHUD::isVisible());
    EXPECT_FALSE(hud()->iconView()->isHidden());
    EXPECT_EQ(iconName(), "hud_error");
    EXPECT_FALSE(hud()->spinner()->isAnimating());
    advance(0.6);
    // Counting from the first message, its second would end at 1.0, but this one arrives at 0.6
    // and ends at 1.6. The checks fall at 1.1, still visible, and at 1.61, dismissed.
    ProgressHUD::showSuccessWithStatus("请求成功。");
    advance(0.5);  // past the first message's second
    EXPECT_TRUE(ProgressHUD::isVisible());
    EXPECT_EQ(hud()->statusLabel()->text(), "请求成功。");
    EXPECT_EQ(iconName(), "hud_success");
    advance(0.51);  // past the second message's second
    EXPECT_FALSE(ProgressHUD::isVisible());
    // isVisible() turns false when the dismissal starts; the window goes after the fade.
    advance(ProgressHUD::FadeDuration);
    EXPECT_FALSE(hudWindowShows());
}

TEST_F(ProgressHUDTest, AMessageKeepsAShowingMaskUntilItHasGoneAndShowsUnmaskedOtherwise) {
    ProgressHUD::showWithStatus("加载中...", ProgressHUDMaskTypeBlack);
    advance(0.2);
    ProgressHUD::showErrorWithStatus("已是最后一张了");
    // The message was given no mask, yet keeps Black because the HUD was still showing.
    EXPECT_EQ(hud()->maskType(), ProgressHUDMaskTypeBlack);
    advance(0.5);
    EXPECT_FALSE(tapReachesApp());
    // With the 0.05 s tap this makes 1.25 s since the message, enough for its one second and the
    // fade after it.
    advance(0.7);
    EXPECT_FALSE(hudWindowShows());
    EXPECT_TRUE(tapReachesApp());

    ProgressHUD::showErrorWithStatus("请输入搜索内容。");
    EXPECT_EQ(hud()->maskType(), ProgressHUDMaskTypeNone);
    // Still within the message's second, so the tap passes because there is no mask and not
    // because the HUD has gone.
    advance(0.2);
    EXPECT_TRUE(tapReachesApp());
}

TEST_F(ProgressHUDTest, AStatusShownOverAMessageCancelsItsSelfDismissal) {
    ProgressHUD::showSuccessWithStatus("请求成功。");
    advance(0.5);
    ProgressHUD::showWithStatus("加载中...", ProgressHUDMaskTypeBlack);
    // At 2.5 s after the message its own timer would long have fired; the HUD stays since a status
    // has no time limit here.
    advance(2);
    EXPECT_TRUE(ProgressHUD::isVisible());
    EXPECT_TRUE(hud()->spinner()->isAnimating());
    EXPECT_TRUE(hud()->iconView()->isHidden());
    // The message came up unmasked, so a blocked tap shows that the later call's mask took over.
    EXPECT_FALSE(tapReachesApp());
}

TEST_F(ProgressHUDTest, AShowDuringTheFadeOutKeepsTheHUD) {
    ProgressHUD::showWithStatus("加载中...", ProgressHUDMaskTypeBlack);
    advance(0.2);
    ProgressHUD::dismiss();
    // Partway through the fade-out, with the HUD's window still listed.
    advance(0.05);
    ProgressHUD::showWithStatus("加载中...", ProgressHUDMaskTypeBlack);
    // Outlasts what was left of the old fade, whose ending must not remove the window now that the
    // HUD is shown again.
    advance(0.5);
    EXPECT_TRUE(ProgressHUD::isVisible());
    EXPECT_TRUE(hudWindowShows());
    EXPECT_FLOAT_EQ(hud()->presentationAlpha(), 1);
    EXPECT_FALSE(tapReachesApp());
}

}  // namespace
}  // namespace kit
