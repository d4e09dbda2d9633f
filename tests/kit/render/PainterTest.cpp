/*
 * GoogleTest cases for the way from a view tree to pixels. A test builds views,
 * DisplayListRecorder turns them, or the whole screen, into a display list, and Painter draws that
 * list, repainting just what differs from the list it was given before. Results are checked
 * against golden pictures, against a full paint, pixel by pixel, or on the list itself through its
 * shown texts and images. Screen, clock, keyboard, device profile and system version are global
 * state that the tests set through the fixture and the kit, so a test that loops over whole
 * screens resets the application in each round. Frames are in points and painted pictures in
 * pixels, mostly at two pixels to the point.
 */
#include "RenderFixture.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Make.h"
#include "kit/components/ProgressHUD.h"
#include "kit/graphics/Image.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/render/ImageLayout.h"
#include "kit/render/Painter.h"
#include "kit/render/ShrunkImageCache.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/Application.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ScrollViewDelegate.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>

namespace kit {
namespace {

using testing::RenderFixture;

// Packs a colour as the pictures hold it: alpha in the top byte, then red, green and blue, each
// multiplied by alpha and rounded down. With a = 128, a channel of 200 becomes 200 * 128 / 255 =
// 100. Arguments must lie in 0 to 255, or a channel would spill into its neighbour.
std::uint32_t argb(int a, int r, int g, int b) {
    // Premultiplied.
    auto pre = [a](int c) { return std::uint32_t(c * a / 255); };
    return std::uint32_t(a) << 24 | pre(r) << 16 | pre(g) << 8 | pre(b);
}

// Asks for each pixel row by row from the top, the order the tests also use to index a painter's
// pixels. Width and height count pixels; scale says how many of them make a point, so 20 by 20 at
// scale 2 is a picture of 10 by 10 points.
std::shared_ptr<const Image> pictureOf(int width, int height, float scale,
                                       const std::function<std::uint32_t(int x, int y)>& pixel) {
    Pixels pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(pixel(x, y));
    return Image::fromPixels(width, height, std::move(pixels), scale);
}

std::shared_ptr<const Image> solid(int width, int height, std::uint32_t color) {
    return pictureOf(width, height, 1, [color](int, int) { return color; });
}

// A small button face: a dark frame two pixels wide around a light middle that darkens downwards.
std::shared_ptr<const Image> buttonFace() {
    // The frame is columns and rows 0, 1, 18 and 19, which is one point at scale 2. Inside it y
    // runs from 2 to 17, so red falls from 192 to 132. The gradient makes a wrongly stretched
    // middle visible in a golden picture.
    return pictureOf(20, 20, 2, [](int x, int y) {
        if (x < 2 || y < 2 || x > 17 || y > 17) return argb(255, 40, 60, 90);
        return argb(255, 200 - 4 * y, 220 - 4 * y, 250);
    });
}

std::shared_ptr<Label> labelWith(Rect frame, std::string text, std::shared_ptr<const Font> font) {
    auto label = make<Label>(frame);
    label->setText(std::move(text));
    label->setFont(std::move(font));
    return label;
}

// The window is made without a frame; tests take the screen's size from its bounds. It has to be
// made visible to be part of what recordScreen and snapshotScreen see. The caller keeps the
// returned pointer for as long as it needs the window.
std::shared_ptr<Window> showWindow(Color background) {
    auto window = make<Window>();
    window->setBackgroundColor(background);
    window->makeKeyAndVisible();
    return window;
}

using PainterTest = RenderFixture;

// Three ways of setting text in one picture: centred bold, a long line left at the label's own
// line count, and the same text allowed two lines in a font asked for by name. The text mixes
// Latin and Chinese, so a change in font choice or line breaking shows.
TEST_F(PainterTest, ChineseLabelsMatchGolden) {
    auto box = make<View>(Rect{0, 0, 240, 96});
    box->setBackgroundColor(Color::white());
    auto title = labelWith({0, 4, 240, 28}, "每日精选壁纸", Font::boldSystemFontOfSize(18));
    title->setTextAlignment(TextAlignment::Center);
    box->addSubview(title);
    const std::string text = "Talvex 壁纸：高清手机壁纸每日更新，分类浏览与关键词搜索，一键保存到相册";
    auto line = labelWith({8, 34, 224, 18}, text, Font::systemFontOfSize(13));
    line->setTextColor(Color::darkGray());
    box->addSubview(line);
    auto wrapped = labelWith({8, 54, 224, 40}, text, Font::fontWithName("Arial", 12));
    wrapped->setNumberOfLines(2);
    wrapped->setTextColor(Color::fromRGB(0, 90, 200));
    box->addSubview(wrapped);

    // At scale 2 the box of 240 by 96 points becomes a picture of 480 by 192 pixels.
    expectMatchesGolden(*Painter::snapshotView(*box, 2), "label_chinese");
}

TEST_F(PainterTest, StretchableAndPlacedImagesMatchGolden) {
    auto box = make<View>(Rect{0, 0, 200, 100});
    box->setBackgroundColor(Color::fromWhite(0.9f));
    // The face is 10 points wide and high, so caps of 4 leave a middle of 2 by 2 points. In the
    // 120 by 36 view the caps keep their size and the middle grows to 112 by 28.
    auto face = buttonFace()->stretchable({4, 4, 4, 4});
    auto wide = make<ImageView>(Rect{10, 10, 120, 36});
    wide->setImage(face);
    box->addSubview(wide);
    // Caps of 8 points across a 6-point view shrink to 3 points each.
    auto tiny = make<ImageView>(Rect{140, 10, 6, 6});
    tiny->setImage(face);
    box->addSubview(tiny);

    // Twice as wide as high, so the modes differ in a square view of 30: fitted it is 30 by 15
    // with white bands above and below, filling it is 60 by 30, and centred it stays 40 by 20.
    auto stripes = pictureOf(40, 20, 1, [](int x, int y) {
        return (x / 5 + y / 5) % 2 ? argb(255, 220, 80, 40) : argb(255, 250, 210, 60);
    });
    float x = 10;
    for (ContentMode mode :
         {ContentMode::ScaleAspectFit, ContentMode::ScaleAspectFill, ContentMode::Center}) {
        auto view = make<ImageView>(Rect{x, 56, 30, 30});
        view->setImage(stripes);
        view->setContentMode(mode);
        // Just the filling picture is clipped. The centred one is left to reach 5 points past its
        // view on the left and right, which the gap of 20 points between views leaves room for.
        view->setClipsToBounds(mode == ContentMode::ScaleAspectFill);
        view->setBackgroundColor(Color::white());
        box->addSubview(view);
        x += 50;
    }
    expectMatchesGolden(*Painter::snapshotView(*box, 2), "images_stretch");
}

// Puts scrolling, rounded clipping, selection, filled thumbnails and translucent captions into one
// picture, as each of them changes how the others are drawn.
TEST_F(PainterTest, GridOfCellsMatchesGolden) {
    auto grid = make<ScrollView>(Rect{0, 0, 240, 200});
    grid->setBackgroundColor(Color::fromWhite(0.2f));
    const std::uint32_t colors[] = {argb(255, 230, 90, 80),  argb(255, 90, 170, 90),
                                    argb(255, 80, 120, 220), argb(255, 240, 190, 70),
                                    argb(255, 150, 90, 200), argb(255, 60, 190, 200)};
    for (int i = 0; i < 9; ++i) {
        // Cells stand 80 by 101 points apart but measure 79 by 100, so a line of one point of the
        // grid's dark background shows between them.
        auto cell = make<CollectionViewCell>(Rect{float(i % 3) * 80, float(i / 3) * 101, 79, 100});
        cell->layer().setCornerRadius(4);
        cell->setClipsToBounds(true);
        auto selected = make<View>();
        selected->setBackgroundColor(Color::yellow());
        cell->setSelectedBackgroundView(selected);
        auto thumbnail = make<ImageView>(Rect{4, 4, 71, 92});
        // A picture of 30 by 40 is less tall for its width than the view of 71 by 92 asks for by a
        // little, so filling cuts some of it away and needs the clipping set below.
        thumbnail->setImage(solid(30, 40, colors[i % 6]));
        thumbnail->setContentMode(ContentMode::ScaleAspectFill);
        thumbnail->setClipsToBounds(true);
        cell->contentView()->addSubview(thumbnail);
        auto caption =
            labelWith({4, 76, 71, 20}, "第" + std::to_string(i + 1) + "张", Font::systemFontOfSize(12));
        caption->setTextColor(Color::white());
        caption->setBackgroundColor(Color::black().withAlpha(0.5f));
        caption->setTextAlignment(TextAlignment::Center);
        cell->contentView()->addSubview(caption);
        // The middle cell alone is selected. Its yellow background shows in the 4 points that the
        // thumbnail leaves free on each side.
        cell->setSelected(i == 4);
        grid->addSubview(cell);
    }
    grid->setContentSize({240, 303});
    // The view shows 30 to 230 of the 303 points of content, so the top row is cut at its upper
    // edge and the bottom row, which starts at 202, at its lower one.
    grid->setContentOffset({0, 30});
    // The grid is in no window, so layout is run by hand here: what is pending first, then the
    // grid, then its direct subviews. The selected background was made without a frame and must
    // have its place before the picture is taken.
    View::layoutPendingViews();
    grid->layoutIfNeeded();
    for (const auto& cell : grid->subviews()) cell->layoutIfNeeded();

    expectMatchesGolden(*Painter::snapshotView(*grid, 1), "grid_cells");
}

TEST_F(PainterTest, HudWithBlackMaskMatchesGolden) {
    // The profile is copied, changed and set back whole. This comes before the window is made, so
    // that everything on the screen is built and drawn at one pixel to the point.
    DeviceProfile profile = DeviceProfile::current();
    profile.setScale(1);
    DeviceProfile::set(profile);
    auto window = showWindow(Color::white());
    auto title = labelWith({0, 30, 320, 30}, "壁纸列表", Font::boldSystemFontOfSize(20));
    title->setTextAlignment(TextAlignment::Center);
    window->addSubview(title);
    ProgressHUD::showWithStatus("正在加载...", ProgressHUDMaskTypeBlack);
    // Moves the test's clock rather than waiting, so the HUD is always caught at the same moment
    // after it was asked for.
    advance(0.2);

    expectMatchesGolden(*Painter::snapshotScreen(), "hud_black_mask");
}

// A screen with a bit of everything, and changes that each touch a part of it.
struct Change {
    const char* name;
    // Gets the window and finds the view to change by its tag: 1 is the status label, 2 the box, 3
    // the panel, 4 the picture inside the panel and 5 the text field. A new entry relies on the
    // tags given in the loop below.
    std::function<void(View& root)> apply;
    bool local;  // whether the repainted part is smaller than the screen
};

// For each change a fresh screen is painted, changed and painted again by the same painter. A
// repainted part that is too small leaves stale pixels, which the comparison with a full paint
// finds; one that is needlessly large is found by the check on its area.
TEST_F(PainterTest, RepaintingWhatChangedGivesTheSameFrameAsAFullPaint) {
    const Change changes[] = {
        {"label text",
         [](View& root) { std::static_pointer_cast<Label>(root.viewWithTag(1))->setText("更新了12张壁纸"); },
         true},
        {"view moves",
         [](View& root) {
             root.viewWithTag(2)->setFrame({150, 300, 60, 40});
         },
         true},
        {"group alpha", [](View& root) { root.viewWithTag(3)->setAlpha(0.4f); }, true},
        {"view hidden", [](View& root) { root.viewWithTag(2)->setHidden(true); }, true},
        {"corner radius", [](View& root) { root.viewWithTag(3)->layer().setCornerRadius(12); }, true},
        {"window colour", [](View& root) { root.setBackgroundColor(Color::fromWhite(0.8f)); }, false},
        {"spinner step", [this](View&) { advance(1.0 / 12); }, true},
        {"picture shrinks",
         [](View& root) {
             // The view stays 60 points wide, 120 pixels here, while the new picture has 300. So
             // the repaint goes from a stretched picture with caps to one drawn smaller than it
             // is.
             std::static_pointer_cast<ImageView>(root.viewWithTag(4))
                 ->setImage(solid(300, 300, argb(255, 20, 160, 90)));
         },
         true},
        {"typing",
         [](View& root) {
             auto field = std::static_pointer_cast<TextField>(root.viewWithTag(5));
             // The field must be first responder before typing, as the keyboard sends its text
             // there. Placeholder, text, caret and clear button may all change in this one step.
             field->becomeFirstResponder();
             Keyboard::shared().type("星空");
         },
         true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Views, focus and running animations of the round before must not reach into this one.
        Application::reset();
        auto window = showWindow(Color::white());
        auto status = labelWith({10, 40, 300, 24}, "暂无更新", Font::systemFontOfSize(15));
        status->setTag(1);
        window->addSubview(status);
        auto box = make<View>(Rect{20, 100, 80, 50});
        box->setBackgroundColor(Color::red());
        box->layer().setBorderWidth(2);
        box->layer().setBorderColor(Color::fromRGB(0, 0, 255));
        box->setTag(2);
        window->addSubview(box);
        auto panel = make<View>(Rect{40, 200, 200, 120});
        // A translucent panel with a label and a picture in it: changing its alpha or corners has
        // to redraw everything the panel holds along with what shines through it.
        panel->setBackgroundColor(Color::fromRGB(30, 30, 30, 0.8f));
        panel->setTag(3);
        panel->addSubview(labelWith({10, 10, 180, 30}, "正在加载...", Font::systemFontOfSize(16)));
        auto picture = make<ImageView>(Rect{10, 50, 60, 60});
        picture->setImage(buttonFace()->stretchable({4, 4, 4, 4}));
        picture->setTag(4);
        panel->addSubview(picture);
        window->addSubview(panel);
        auto spinner = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
        // Coloured by hand so that it stands out from the white window.
        spinner->setColor(Color::black());
        spinner->setCenter({270, 100});
        window->addSubview(spinner);
        spinner->startAnimating();
        auto field = make<TextField>(Rect{20, 400, 280, 30});
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setClearButtonMode(TextFieldViewMode::WhileEditing);
        field->setPlaceholder("搜索壁纸");
        field->setTag(5);
        window->addSubview(field);

        // One painter gets both frames, since the repainted part comes from comparing a list with
        // the one before. Its scale has to be that of snapshotScreen, or the two pictures compared
        // below would differ in size.
        Painter painter(window->bounds().size, 2);
        painter.paint(DisplayListRecorder::recordScreen());
        change.apply(*window);
        auto repainted = painter.paint(DisplayListRecorder::recordScreen());
        ASSERT_TRUE(repainted);
        // The returned rectangle is in pixels, hence the comparison with the painter's pixel size.
        // The check works both ways: a local change must stay below the full area, and the new
        // window colour must reach it.
        EXPECT_EQ(change.local, repainted->width() * repainted->height() <
                                    float(painter.pixelWidth() * painter.pixelHeight()));
        // The snapshot draws the changed screen from nothing. A difference of 1 is let through, as
        // blending part of a frame may round differently.
        EXPECT_LE(largestDifference(*painter.image(), *Painter::snapshotScreen()), 1);
    }
}

TEST_F(PainterTest, TheCaretStandsWhereTypingGoes) {
    auto window = showWindow(Color::white());
    // No border style is set, and the expected places below count on the text starting right at
    // the field's left edge, x = 20.
    auto field = make<TextField>(Rect{20, 400, 280, 30});
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    Keyboard::shared().type("壁纸ab");
    // The caret: the one fill of the tint colour.
    auto caretX = [] {
        // Stays empty when no fill has the tint colour, which the check below turns into -1, far
        // from any expected place.
        std::optional<float> x;
        const DisplayList list = DisplayListRecorder::recordScreen();
        for (const DisplayItem& item : list.items())
            if (item.kind == DisplayItem::Kind::Fill && item.color == Color::fromRGB(0, 122, 255))
                x = item.rect.x();
        return x;
    };
    const Font& font = *field->font();
    using Motion = TextInput::CaretMotion;
    // The steps build on each other, so their order matters: to the end, back to the start, two
    // characters right, one left. Each of these Chinese characters takes three bytes in UTF-8, so
    // a caret that moved by bytes would miss the expected places.
    const std::pair<Motion, float> steps[] = {
        {Motion::End, 20 + font.sizeOfText("壁纸ab").width},
        {Motion::Start, 20},
        {Motion::Right, 20 + font.sizeOfText("壁").width},
        {Motion::Right, 20 + font.sizeOfText("壁纸").width},
        {Motion::Left, 20 + font.sizeOfText("壁").width},
    };
    for (const auto& [motion, x] : steps) {
        Keyboard::shared().moveCaret(motion);
        EXPECT_NEAR(caretX().value_or(-1), x, 0.01f);
    }
}

// The animation block sets the final frame and alpha at once, so a painter that read those would
// show the box at x 200 and invisible. The picture has to hold the values of the moment instead.
TEST_F(PainterTest, RunningAnimationsShowWhereTheyAreNow) {
    auto window = showWindow(Color::white());
    auto box = make<View>(Rect{0, 100, 40, 40});
    box->setBackgroundColor(Color::black());
    window->addSubview(box);
    // One second without delay, and linear, so that half the time is also half the way.
    View::animate(1, 0, AnimationOptionCurveLinear, [&] {
        box->setFrame({200, 100, 40, 40});
        box->setAlpha(0);
    });
    advance(0.5);
    // The three pixels checked are the middles of the box at its start, halfway and at its end.
    // Black at alpha 0.5 over white gives 127.5, hence 128 with a little room.
    auto shot = Painter::snapshotScreen();
    // Halfway: at x 100 (200 pixels), half transparent over white.
    EXPECT_EQ(shot->pixelAt(2 * 20, 2 * 120), 0xFFFFFFFFu);
    EXPECT_NEAR(int(shot->pixelAt(2 * 120, 2 * 120) & 0xFF), 128, 2);
    EXPECT_EQ(shot->pixelAt(2 * 220, 2 * 120), 0xFFFFFFFFu);
}

// The second list is recorded anew, so the painter has to find the two equal by what they hold.
// The first paint has no earlier frame to compare with and therefore paints.
TEST_F(PainterTest, UnchangedScreenIsNotRepainted) {
    auto window = showWindow(Color::white());
    window->addSubview(labelWith({10, 10, 200, 20}, "壁纸", Font::systemFontOfSize(15)));
    Painter painter(window->bounds().size, 2);
    EXPECT_TRUE(painter.paint(DisplayListRecorder::recordScreen()));
    EXPECT_FALSE(painter.paint(DisplayListRecorder::recordScreen()));
}

// Behind a view that paints the whole screen opaquely nothing shows: a change there paints nothing, and
// what is painted is what drawing everything gives. Whatever lets any of it through is drawn as before.
TEST_F(PainterTest, ChangesWhollyBehindAnOpaqueFullScreenViewAreNotPainted) {
    struct Cover {
        const char* name;
        // A function rather than a view, because the cover has to be made after the reset of its
        // round and to the size of that round's window.
        std::function<std::shared_ptr<View>(Rect screen)> make;
        bool hides;
    };
    auto pictureCover = [](std::shared_ptr<const Image> picture, ContentMode mode) {
        // Picture and mode are captured by value: the returned function outlives the call that
        // made it, and references to the parameters would dangle. The same holds for the colours
        // below.
        return [picture, mode](Rect screen) -> std::shared_ptr<View> {
            auto view = make<ImageView>(screen);
            view->setImage(picture);
            view->setContentMode(mode);
            return view;
        };
    };
    auto fillCover = [](Color color, float alpha = 1, float radius = 0, float inset = 0) {
        return [=](Rect screen) -> std::shared_ptr<View> {
            auto view = make<View>(screen.insetBy({inset, inset, inset, inset}));
            view->setBackgroundColor(color);
            view->setAlpha(alpha);
            view->layer().setCornerRadius(radius);
            return view;
        };
    };
    auto opaque = solid(64, 100, argb(255, 30, 90, 160));
    // A single transparent pixel among 6400, enough for the picture not to count as opaque.
    auto withHole =
        pictureOf(64, 100, 1, [](int x, int y) { return x == 3 && y == 3 ? 0u : argb(255, 30, 90, 160); });
    const Cover covers[] = {
        {"opaque picture filling the screen", pictureCover(opaque, ContentMode::ScaleToFill), true},
        {"opaque colour", fillCover(Color::fromRGB(40, 40, 40)), true},
        {"picture with a transparent pixel", pictureCover(withHole, ContentMode::ScaleToFill), false},
        {"picture fitted inside", pictureCover(opaque, ContentMode::ScaleAspectFit), false},
        {"fading", fillCover(Color::fromRGB(40, 40, 40), 0.99f), false},
        {"translucent colour", fillCover(Color::fromRGB(40, 40, 40, 0.5f)), false},
        {"rounded corners", fillCover(Color::fromRGB(40, 40, 40), 1, 8), false},
        {"a point short of the edges", fillCover(Color::fromRGB(40, 40, 40), 1, 0, 1), false},
    };
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.name);
        Application::reset();
        auto window = showWindow(Color::white());
        auto status = labelWith({10, 40, 300, 24}, "暂无更新", Font::systemFontOfSize(15));
        window->addSubview(status);
        // Added after the label, so it lies on top of it.
        window->addSubview(cover.make(window->bounds()));
        Painter painter(window->bounds().size, 2);
        painter.paint(DisplayListRecorder::recordScreen());

        status->setText("更新了12张壁纸");
        // A cover hides as a whole or not at all. The label spans x 10 to 310 and y 40 to 64, so
        // corners rounded by 8 or an edge left free by one point never uncover it, yet the change
        // behind such a cover still counts as a repaint.
        EXPECT_EQ(painter.paint(DisplayListRecorder::recordScreen()).has_value(), !cover.hides);
        // A new painter draws the window's own tree without any earlier frame. The result must be
        // equal to the last bit, whether or not the label was left out.
        Painter everything(window->bounds().size, 2);
        everything.paint(DisplayListRecorder::recordView(*window));
        EXPECT_EQ(largestDifference(*painter.image(), *everything.image()), 0);
    }
}

TEST_F(PainterTest, SpinnerTurnsWithTheClockAndRepaintsOnlyItself) {
    auto window = showWindow(Color::white());
    auto spinner = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({160, 284});
    window->addSubview(spinner);
    spinner->startAnimating();
    Painter painter(window->bounds().size, 2);
    painter.paint(DisplayListRecorder::recordScreen());
    // The painter's current list tells when it will next look different without anyone touching a
    // view, which lets a caller sleep until then. The spinner takes 12 steps a second and has just
    // started, so the next one is a twelfth of a second away.
    auto next = painter.current().nextChange();
    ASSERT_TRUE(next);
    EXPECT_NEAR(*next, now() + 1.0 / 12, 1e-9);

    advance(1.0 / 12);
    auto repainted = painter.paint(DisplayListRecorder::recordScreen());
    ASSERT_TRUE(repainted);
    // The spinner is 20 points across, 40 pixels at scale 2. The 2 more allow for the rectangle
    // being rounded outwards to whole pixels.
    EXPECT_LE(repainted->width(), 20 * 2 + 2);
    EXPECT_LE(repainted->height(), 20 * 2 + 2);

    spinner->stopAnimating();
    // The list has to be recorded and painted again first: the one from before the stop still
    // knows of a next step.
    painter.paint(DisplayListRecorder::recordScreen());
    EXPECT_FALSE(painter.current().nextChange());
}

TEST_F(PainterTest, ShownTextsLeaveOutWhatIsCoveredHiddenOrClippedAway) {
    auto window = showWindow(Color::white());
    // A later subview lies above an earlier one, so the order of these calls decides what covers
    // what. Each case has its own band of the screen, so that no cover reaches into another case.
    auto add = [&](const std::shared_ptr<View>& parent, Rect frame, const std::string& text) {
        auto label = labelWith(frame, text, Font::systemFontOfSize(14));
        parent->addSubview(label);
        return label;
    };
    add(window, {10, 10, 100, 20}, "shown");
    add(window, {10, 40, 100, 20}, "under cover");
    auto cover = make<View>(Rect{0, 35, 320, 30});
    cover->setBackgroundColor(Color::black());
    window->addSubview(cover);

    auto hidden = make<View>(Rect{0, 70, 320, 30});
    hidden->setHidden(true);
    window->addSubview(hidden);
    add(hidden, {10, 0, 100, 20}, "in hidden view");

    add(window, {10, 110, 100, 20}, "under glass");
    auto glass = make<View>(Rect{0, 105, 320, 30});
    glass->setBackgroundColor(Color::black());
    // Half transparent, so the label beneath still counts as shown.
    glass->setAlpha(0.5f);
    window->addSubview(glass);

    auto clipper = make<View>(Rect{0, 140, 50, 30});
    clipper->setClipsToBounds(true);
    window->addSubview(clipper);
    // Starts at x 60 in a parent 50 points wide that clips, so no part of it is left.
    add(clipper, {60, 0, 100, 20}, "clipped away");

    add(window, {10, 180, 100, 20}, "under picture");
    add(window, {10, 220, 100, 20}, "under a hole");
    auto picture = make<ImageView>(Rect{0, 170, 320, 80});
    // Opaque in its upper half, see-through in its lower half.
    picture->setImage(pictureOf(32, 8, 1, [](int, int y) { return y < 4 ? argb(255, 10, 10, 10) : 0u; }));
    window->addSubview(picture);

    add(window, {10, 260, 100, 20}, "half covered");
    // Covers x 0 to 60, and the label runs from 10 to 110: a text counts as shown while part of it
    // is still visible.
    auto half = make<View>(Rect{0, 255, 60, 30});
    half->setBackgroundColor(Color::black());
    window->addSubview(half);

    // A set, as the order in which texts are recorded does not matter here.
    std::set<std::string> shown;
    for (const auto& text : DisplayListRecorder::recordScreen().shownTexts()) shown.insert(text.text);
    EXPECT_EQ(shown, (std::set<std::string>{"shown", "under glass", "under a hole", "half covered"}));
}

TEST_F(PainterTest, PictureDrawnSmallerAveragesItsPixels) {
    auto checker = pictureOf(
        8, 8, 1, [](int x, int y) { return (x + y) % 2 ? argb(255, 255, 255, 255) : argb(255, 0, 0, 0); });
    auto view = make<ImageView>(Rect{0, 0, 2, 2});
    // Each drawn pixel stands for 4 by 4 of the picture, 8 white and 8 black, so the average is
    // 127.5. Picking single pixels instead would give plain black or white.
    view->setImage(checker);
    for (int pass = 0; pass < 2; ++pass) {  // the second draws the kept copy
        auto drawn = Painter::snapshotView(*view, 1);
        for (std::uint32_t pixel : drawn->pixels()) {
            EXPECT_EQ(pixel >> 24, 0xFFu);
            EXPECT_NEAR(int(pixel & 0xFF), 128, 2);
        }
    }
}

// Copies of pictures drawn smaller stay while frames use them, within a bound: the pictures they come
// from live on (in the picture cache), and copies kept for good would add up beside it.
TEST_F(PainterTest, ShrunkCopiesThatFramesNoLongerUseAreLetGo) {
    // Ten pictures of a mebibyte, each drawn a pixel smaller than it is: ten copies of about as much.
    std::vector<std::shared_ptr<const Image>> pictures;
    // 1024 * 256 pixels of 4 bytes make one mebibyte. The index in the blue channel keeps the
    // pictures different from each other.
    for (std::uint32_t i = 0; i < 10; ++i)
        pictures.push_back(Image::fromPixels(1024, 256, Pixels(1024 * 256, 0xFF000000u | i)));
    auto view = make<ImageView>(Rect{0, 0, 1023, 255});
    // The same painter takes all frames, so each new one ends the use of the copy that the frame
    // before drew.
    Painter painter({1023, 255}, 1);
    std::shared_ptr<const Image> firstCopy;
    for (const auto& picture : pictures) {
        view->setImage(picture);
        painter.paint(DisplayListRecorder::recordView(*view));
        // Asked for right after the first frame, at the size it was drawn. Holding the pointer
        // keeps that copy alive, so a new copy can't come to lie at its address and the comparison
        // at the end is a true one.
        if (!firstCopy) firstCopy = ShrunkImageCache::shared().copyOf(picture, 1023, 255);
    }
    ASSERT_TRUE(firstCopy);
    // The first frame's copy has gone: asked again, it is made anew.
    EXPECT_NE(ShrunkImageCache::shared().copyOf(pictures.front(), 1023, 255), firstCopy);
}

// A picture made at the pixels it is drawn at (as the loader makes a cell's thumbnail) is drawn pixel for
// pixel, also where scrolling left it between device pixels: never blurred.
TEST_F(PainterTest, PictureAtItsOwnPixelsIsDrawnPixelForPixel) {
    auto checker = pictureOf(
        4, 4, 2, [](int x, int y) { return (x + y) % 2 ? argb(255, 255, 255, 255) : argb(255, 0, 0, 0); });
    auto window = showWindow(Color::white());
    auto view = make<ImageView>(Rect{3, 3, 2, 2});
    view->setImage(checker);
    window->addSubview(view);
    // At scale 2 these are rows 6, 6.6 and 7.4. The picture is expected at the nearest whole row,
    // so at 6, 7 and 7.
    for (float y : {3.0f, 3.3f, 3.7f}) {
        SCOPED_TRACE(y);
        view->setFrame({3, y, 2, 2});
        Painter painter({10, 10}, 2);
        painter.paint(DisplayListRecorder::recordView(*window));
        int top = int(std::lround(y * 2));
        // The 2 by 2 points of the view are exactly the picture's 4 by 4 pixels, starting at
        // column 6. Any blending between rows would turn black and white into greys and fail the
        // exact comparison.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(painter.pixels()[(top + row) * painter.pixelWidth() + 6 + column],
                          checker->pixelAt(column, row));
    }
}

TEST_F(PainterTest, BrokenTextAndGeometryDoNotStopTheDrawing) {
    auto window = showWindow(Color::white());
    auto lost = make<View>(Rect{0, 0, 100, 100});
    lost->setBackgroundColor(Color::black());
    // Every broken value goes in through the ordinary setters, and the views are still added to
    // the window: the drawing has to cope with them.
    lost->setFrame({std::nanf(""), 0, 100, 100});
    window->addSubview(lost);
    auto odd = make<View>(Rect{0, 0, 320, 100});
    odd->setBackgroundColor(Color::black());
    odd->layer().setCornerRadius(std::numeric_limits<float>::infinity());
    odd->layer().setBorderWidth(std::nanf(""));
    odd->setAlpha(std::nanf(""));
    window->addSubview(odd);
    // The bytes ff and fe never occur in UTF-8, and c3 opens a two-byte character that the string
    // ends without.
    window->addSubview(labelWith({0, 120, 320, 40}, "\xff\xfe壁纸\xc3", Font::systemFontOfSize(17)));
    auto box = make<View>(Rect{100, 300, 50, 50});
    box->setBackgroundColor(Color::red());
    window->addSubview(box);

    auto shot = Painter::snapshotScreen();
    // Pixel 250, 650 is point 125, 325, the middle of the red box, which is added last: what
    // follows the broken views is still drawn. Pixel 10, 10 lies where both broken views were
    // meant to be and stays white.
    EXPECT_EQ(shot->pixelAt(250, 650), 0xFFFF0000u);
    EXPECT_EQ(shot->pixelAt(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(DisplayListRecorder::recordScreen().shownTexts().size(), 1u);
    EXPECT_GT(Font::systemFontOfSize(17)->sizeOfText("\xff壁纸").width, 0);
}

// Black content at alpha 0.3 over white should come out at 0.7 * 255 = 178.5, whichever kind of
// view draws it.
TEST_F(PainterTest, TranslucentViewsDrawLighter) {
    const struct {
        const char* name;
        std::function<std::shared_ptr<View>()> make;
    } cases[] = {
        {"label",
         [] {
             return labelWith({0, 0, 60, 30}, "壁纸", Font::boldSystemFontOfSize(24));
         }},
        {"picture",
         [] {
             auto view = make<ImageView>(Rect{0, 0, 60, 30});
             view->setImage(solid(4, 4, argb(255, 0, 0, 0)));
             return std::static_pointer_cast<View>(view);
         }},
        {"spinner",
         [] {
             auto spinner = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
             spinner->setColor(Color::black());
             spinner->startAnimating();
             return std::static_pointer_cast<View>(spinner);
         }},
        {"view with subviews",
         [] {
             auto view = make<View>(Rect{0, 0, 60, 30});
             view->setBackgroundColor(Color::black());
             // Text on a background of its own: the view has to fade as one group. If background
             // and text each faded by themselves, black text would let 0.7 * 0.7 of the white
             // through and come out near 125, below the limit.
             view->addSubview(labelWith({0, 0, 60, 30}, "壁纸", Font::systemFontOfSize(17)));
             return view;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto backdrop = make<View>(Rect{0, 0, 60, 40});
        backdrop->setBackgroundColor(Color::white());
        auto view = c.make();
        view->setAlpha(0.3f);
        backdrop->addSubview(view);
        auto drawn = Painter::snapshotView(*backdrop, 2);
        std::uint32_t darkest = 0xFF;
        // The content is black on white, so one channel is enough. The lower limit finds an alpha
        // that is ignored or applied twice, the upper one a view that isn't drawn at all.
        for (std::uint32_t pixel : drawn->pixels()) darkest = std::min(darkest, pixel & 0xFF);
        EXPECT_GE(darkest, 170u);
        EXPECT_LE(darkest, 185u);
    }
}

// Which colour wins depends on the version: below 7.0 the tint colours the bar and the bar tint
// has no effect; from 7.0 on the bar tint does, and without one the bar keeps its style's colour.
// The grey of 0.5 comes out as 128.
TEST_F(PainterTest, BarsAreColouredAsTheirSystemVersionDrawsThem) {
    const Color red = Color::fromRGB(200, 40, 40), grey = Color{0.5f, 0.5f, 0.5f, 1};
    const struct {
        const char* name;
        std::string version;
        bool navigation;  // a navigation bar, else a toolbar
        BarStyle style;
        bool translucent;
        // Empty means that none is set, which is not the same as a colour: the bar then falls back
        // to its style.
        std::optional<Color> tint, barTint;
        std::uint32_t drawn;  // over a black backdrop
    } cases[] = {
        {"below 7.0 the tint colours the bar", "6.1", false, BarStyle::Default, false, grey, red,
         argb(255, 128, 128, 128)},
        {"from 7.0 the bar tint does", "7.0", false, BarStyle::Default, false, grey, red,
         argb(255, 200, 40, 40)},
        {"from 7.0 a tint alone leaves the style's own", "7.0", false, BarStyle::Default, false, grey,
         std::nullopt, argb(255, 247, 247, 247)},
        {"below 7.0 there is no bar tint", "6.1", false, BarStyle::Default, false, std::nullopt, red,
         argb(255, 247, 247, 247)},
        {"translucent light", "7.0", false, BarStyle::Default, true, grey, std::nullopt,
         argb(255, 222, 222, 222)},
        {"black", "7.0", false, BarStyle::Black, false, grey, std::nullopt, argb(255, 0, 0, 0)},
        {"navigation bar below 7.0", "6.1", true, BarStyle::Default, false, red, std::nullopt,
         argb(255, 200, 40, 40)},
        {"navigation bar from 7.0, tinted", "7.0", true, BarStyle::Default, false, red, std::nullopt,
         argb(255, 247, 247, 247)},
        {"navigation bar from 7.0, bar tinted", "7.0", true, BarStyle::Default, false, grey, red,
         argb(255, 200, 40, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the bar is made, so that both its making and its drawing go by this version.
        setSystemVersion(c.version);
        auto backdrop = make<View>(Rect{0, 0, 60, 44});
        // Black beneath, so that a translucent bar shows by being darker: 222 in place of the
        // opaque 247.
        backdrop->setBackgroundColor(Color::black());
        if (c.navigation) {
            auto bar = make<NavigationBar>();
            bar->setFrame({0, 0, 60, 44});
            bar->setBarStyle(c.style);
            bar->setTintColor(c.tint);
            bar->setBarTintColor(c.barTint);
            backdrop->addSubview(bar);
        } else {
            auto bar = make<Toolbar>(Rect{0, 0, 60, 44});
            bar->setBarStyle(c.style);
            bar->setTranslucent(c.translucent);
            bar->setTintColor(c.tint);
            bar->setBarTintColor(c.barTint);
            backdrop->addSubview(bar);
        }
        auto drawn = Painter::snapshotView(*backdrop, 1);
        // The middle of the bar, away from whatever is drawn along its edges.
        const std::uint32_t pixel = drawn->pixelAt(30, 22);
        // Red, green and blue in turn; alpha is not compared.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(pixel >> shift & 0xFF), int(c.drawn >> shift & 0xFF), 2) << std::hex << pixel;
    }
}

// A box to draw the picture in and where its caps should end up, in points.
struct CapCase {
    const char* name;
    Rect box;
    float firstWidth;  // the left cap's drawn width
    float lastX;       // where the right cap starts
};

TEST_F(PainterTest, CapsKeepTheirSizeOrShrinkInProportion) {
    // The insets run top, left, bottom, right: the left cap is 6 points and the right one 2. With
    // different sizes, swapped sides would show.
    auto face = buttonFace()->stretchable({4, 6, 4, 2});  // 10 x 10 points
    const CapCase cases[] = {
        {"wider than the caps", {0, 0, 100, 30}, 6, 98},
        {"exactly the caps", {0, 0, 8, 30}, 6, 6},
        {"narrower than the caps", {0, 0, 4, 30}, 3, 3},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pieces = imagePieces(*face, c.box, ContentMode::ScaleToFill);
        ASSERT_FALSE(pieces.empty());
        // Only the drawn width shrinks; the cap is still cut from the same 12 pixels of the
        // picture. The front piece has to be one of the left column.
        EXPECT_FLOAT_EQ(pieces.front().dest.width(), c.firstWidth);
        EXPECT_FLOAT_EQ(pieces.front().source.width(), 12);  // 6 points at scale 2
        float lastX = 0;
        // The largest x is the start of the right cap, whatever order the other pieces come in.
        for (const auto& piece : pieces) lastX = std::max(lastX, piece.dest.x());
        EXPECT_FLOAT_EQ(lastX, c.lastX);
    }
}

// A picture of 40 by 20 in a square of 60. Fitting takes the smaller factor, 60 / 40 = 1.5, giving
// 60 by 30 set 15 down. Filling takes the larger, 60 / 20 = 3, giving 120 by 60 starting at -30:
// the placement reaches past the box, and clipping is left to others.
TEST_F(PainterTest, ContentModesPlaceThePicture) {
    const struct {
        ContentMode mode;
        Rect expected;
    } cases[] = {
        {ContentMode::ScaleToFill, {0, 0, 60, 60}},
        {ContentMode::ScaleAspectFit, {0, 15, 60, 30}},
        {ContentMode::ScaleAspectFill, {-30, 0, 120, 60}},
        {ContentMode::Center, {10, 20, 40, 20}},
    };
    for (const auto& c : cases) EXPECT_EQ(placeImage({40, 20}, {0, 0, 60, 60}, c.mode), c.expected);
}

// A scroll view draws its zooming view scaled by the zoom scale from the view's top-left corner: a
// picture of twice a page's pixels at zoom 0.5 fills the page pixel for pixel.
TEST_F(PainterTest, ZoomedViewIsDrawnAtTheZoomScale) {
    // Names the view that the scroll view scales. The view is public so that the test can make it
    // and reach it later.
    struct Zooming : ScrollViewDelegate {
        std::shared_ptr<View> view;
        std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return view; }
    };
    // Four quarters, red at top left and bottom right and blue in the other two, so that a wrong
    // scale or corner lands on the other colour.
    auto picture = pictureOf(8, 8, 1, [](int x, int y) {
        return (x < 4) == (y < 4) ? argb(255, 200, 30, 30) : argb(255, 30, 30, 200);
    });
    auto window = showWindow(Color::white());
    auto page = make<ScrollView>(Rect{0, 0, 4, 4});
    auto zooming = std::make_shared<Zooming>();
    zooming->view = make<ImageView>(picture);
    zooming->view->setContentMode(ContentMode::Center);
    page->setDelegate(zooming);
    page->addSubview(zooming->view);
    window->addSubview(page);
    page->setMaximumZoomScale(0.5f);
    // Asks for more than the maximum and is held to 0.5, as the check below confirms. The delegate
    // and its view are in place before this, as the zoom needs them.
    page->setZoomScale(1);
    ASSERT_EQ(page->zoomScale(), 0.5f);

    auto list = DisplayListRecorder::recordView(*window);
    auto images = list.shownImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images.front().rect, (Rect{0, 0, 4, 4}));
    // The 8 points of the picture are drawn on 4, and 2 pixels to the point make that 8 pixels
    // again, so every pixel must match exactly.
    Painter painter({4, 4}, 2);
    painter.paint(list);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(painter.pixels()[y * painter.pixelWidth() + x], picture->pixelAt(x, y));

    // Unzoomed, the same page shows the picture's top-left quarter at its own size.
    page->setMaximumZoomScale(1);
    page->setZoomScale(1);
    // The same rectangle as before for another reason: the view now measures 8 by 8 and the page
    // cuts it off at 4.
    EXPECT_EQ(DisplayListRecorder::recordView(*window).shownImages().front().rect, (Rect{0, 0, 4, 4}));
    Painter whole({4, 4}, 1);
    whole.paint(DisplayListRecorder::recordView(*window));
    EXPECT_EQ(whole.pixels()[0], picture->pixelAt(0, 0));
    // Pixel 3 is still red, in the left half. Had the zoom of 0.5 remained, this place would show
    // a column from the blue right half.
    EXPECT_EQ(whole.pixels()[3], picture->pixelAt(3, 0));
}

TEST_F(PainterTest, AFieldStandsItsTextInTheMiddleOfItsHeightAsALabelDoes) {
    // The rows of a picture's half (left or right) that hold ink, as first and last row.
    auto inkRows = [](const Image& image, bool right) {
        int first = -1, last = -1;
        const int half = image.pixelWidth() / 2;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = right ? half : 0; x < (right ? image.pixelWidth() : half); ++x)
                if (image.pixelAt(x, y) != 0xFFFFFFFFu) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return std::pair{first, last};
    };
    auto box = make<View>(Rect{0, 0, 300, 40});
    box->setBackgroundColor(Color::white());
    auto label = labelWith({0, 0, 150, 40}, "意见反馈", Font::systemFontOfSize(17));
    box->addSubview(label);
    // Label and field are each 150 points wide and share the box evenly, so each fills exactly one
    // half of the picture.
    auto field = make<TextField>(Rect{150, 0, 150, 40});
    field->setText("意见反馈");
    field->setFont(Font::systemFontOfSize(17));
    box->addSubview(field);

    auto shot = Painter::snapshotView(*box, 2);
    const auto [labelTop, labelBottom] = inkRows(*shot, false);
    const auto [fieldTop, fieldBottom] = inkRows(*shot, true);
    // Without this, two empty halves would both give -1 and pass as equal. The tolerance of one
    // pixel is half a point.
    ASSERT_GE(labelTop, 0);
    EXPECT_NEAR(fieldTop, labelTop, 1);
    EXPECT_NEAR(fieldBottom, labelBottom, 1);
}
}  // namespace
}  // namespace kit
