/*
 * Checks the about screen in three ways: where its logo's visible pixels fall, where its parts
 * stand under two system versions, and what a tap on each part does. The tests open the screen
 * through the fixture and then find its parts by searching the direct subviews, by picture name or
 * by type. Taps are followed by settle() before the result is read. The tap test counts pings
 * relative to the number before each tap, because they add up over the test.
 */
#include "SettingScreensFixture.h"
#include "SettingView/AboutUsView/AboutUsViewController.h"
#include "SettingView/SettingViewNavigationViewController.h"
#include "kit/graphics/Image.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

#include <algorithm>
#include <functional>

namespace talvex::test {
namespace {

class AboutUsViewControllerTest : public SettingScreensFixture {
  protected:
    void open() {
        screen = kit::make<AboutUsViewController>();
        present(screen);
    }
    // Goes through the direct subviews only and returns the first image view whose picture has
    // that origin. Image views without a picture are passed over, and null means no match.
    std::shared_ptr<kit::ImageView> picture(const std::string& name) const {
        for (const auto& view : screen->view()->subviews())
            if (auto image = std::dynamic_pointer_cast<kit::ImageView>(view))
                if (image->image() && image->image()->origin() == name) return image;
        return nullptr;
    }
    template <class T>
    std::shared_ptr<T> first() const {
        for (const auto& view : screen->view()->subviews())
            if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
        return nullptr;
    }

    std::shared_ptr<AboutUsViewController> screen;
};

TEST_F(AboutUsViewControllerTest, TheLogoShowsCentredOnTheScreen) {
    // The logo's frame is placed as for a narrower picture than it is wide, so the drawing stands in
    // the picture's left part: its ink, not its frame, is what must be centred.
    open();
    auto logo = picture("aboutus");
    ASSERT_TRUE(logo);
    const kit::Image& image = *logo->image();
    ASSERT_EQ(image.size(), logo->frame().size);
    // The starting values are out of range on purpose: if no pixel has ink, last stays below first
    // and the check after the loop fails instead of a centre being worked out from nothing.
    int first = image.pixelWidth(), last = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixelAt(x, y) >> 24) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_GE(last, first);
    // Both columns are inclusive, hence the + 1. Ink from column 10 to 49 at scale 2 has its
    // centre at 60 / 2 / 2 = 15 points from the frame's left edge.
    const float inkCentre = logo->frame().x() + float(first + last + 1) / 2 / image.scale();
    EXPECT_NEAR(inkCentre, screen->view()->frame().width() / 2, 0.5f);
}

TEST_F(AboutUsViewControllerTest, TheScreenIsLaidOutForEachSystemVersion) {
    struct Case {
        std::string version;
        kit::Rect logo, company, button, version_, bar, copyright;
    };
    // From 6.1 to 7.0 the logo and the version label move down 40 points and the bar grows from
    // 43.5 to 72, while the parts at the bottom keep their places.
    const Case cases[] = {
        {"6.1",
         {107.75f, 70, 131, 119},
         {95, 521, 45, 11.5f},
         {180, 521, 45, 11.5f},
         {60, 205, 200, 20},
         {0, 0, 320, 43.5f},
         {40, 546, 240, 12}},
        {"7.0",
         {107.75f, 110, 131, 119},
         {95, 521, 45, 11.5f},
         {180, 521, 45, 11.5f},
         {60, 245, 200, 20},
         {0, 0, 320, 72},
         {40, 546, 240, 12}},
    };
    const std::string version =
        kit::stringValue(kit::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"));
    ASSERT_FALSE(version.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The version is set before open() so that the new screen is built under it.
        setSystemVersion(c.version);
        root.reset();
        open();
        ASSERT_TRUE(picture("aboutus"));
        EXPECT_EQ(picture("aboutus")->frame(), c.logo);
        EXPECT_EQ(picture("gongsi")->frame(), c.company);
        auto button = first<kit::Button>();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), c.button);
        EXPECT_EQ(button->imageForState(kit::ControlStateNormal)->origin(), "no");
        auto label = first<kit::Label>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->frame(), c.version_);
        EXPECT_EQ(label->text(), "v" + version);
        EXPECT_EQ(label->textAlignment(), kit::TextAlignment::Center);
        EXPECT_EQ(screen->settingviewNVC()->view()->frame(), c.bar);
        EXPECT_EQ(screen->settingviewNVC()->titleTextField()->text(), "关于");
        EXPECT_EQ(picture("copyright")->frame(), c.copyright);
        // The last subview is drawn in front of its siblings, so this pins the stacking order as
        // well as the presence of the picture.
        EXPECT_EQ(screen->view()->subviews().back(), picture("copyright"));
        EXPECT_EQ(screen->view()->backgroundColor(), kit::Color::fromRGB(237, 237, 237, 1));
    }
}

TEST_F(AboutUsViewControllerTest, TapsCloseTheScreenExceptOnTheWebPageButton) {
    open();
    // The button is the exception: it opens the page, leaves the screen up and sends no ping.
    ASSERT_TRUE(finger.tap(*first<kit::Button>()));
    settle();
    EXPECT_EQ(kit::Application::shared().openedURLs(),
              (std::vector<std::string>{"http://site.test/proxy/proxy.php?f=deal&t=ios"}));
    EXPECT_TRUE(isPresented(navigation));
    EXPECT_TRUE(pings().empty());

    struct Case {
        const char* name;
        // A function rather than a view, because open() replaces the screen between cases and a
        // view fetched beforehand would belong to the closed one.
        std::function<std::shared_ptr<kit::View>()> target;
        const char* ping;
    };
    const Case cases[] = {
        {"back button", [this] { return screen->settingviewNVC()->backbtn(); }, "aboutreturn.gif"},
        {"logo", [this] { return picture("aboutus"); }, "aboutclick.gif"},
        {"version", [this] { return first<kit::Label>(); }, "aboutclick.gif"},
        {"title", [this] { return screen->settingviewNVC()->titleTextField(); }, "aboutclick.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the screen the button tap left open; the later ones find it closed
        // by the case before and open a new one.
        if (!isPresented(navigation)) open();
        const std::size_t before = pings().size();
        ASSERT_TRUE(finger.tap(*c.target()));
        settle();
        EXPECT_FALSE(isPresented(navigation));
        ASSERT_EQ(pings().size(), before + 1);
        EXPECT_EQ(pings().back(), c.ping);
    }
}

}  // namespace
}  // namespace talvex::test
