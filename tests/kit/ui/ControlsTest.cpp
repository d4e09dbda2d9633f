/*
 * Checks basic controls by their public getters: fonts, labels, buttons, image views, the spinner
 * and the way controls call their targets. Plain state is read straight after a setter. Layout is
 * read only once the button is in the window and drain() has run, and the spinner's start time
 * comes from the clock that advance() moves. The last test sends real taps through finger, so
 * there the views must be in the window before the first tap.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/graphics/Image.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

using Controls = testing::ScreenEnvironment;

std::shared_ptr<const Image> picture(int width, int height) {
    // The last argument is the scale, two pixels to a point, so sizes in points are half those
    // given here: 106 x 50 pixels make 53 x 25 points.
    return Image::fromPixels(width, height, Pixels(std::size_t(width * height), 0xff336699u), 2);
}

TEST_F(Controls, OnlyTheFacesThePhoneHadExist) {
    struct Case {
        const char* name;
        bool exists;
        bool bold;
    };
    for (const Case& c :
         {Case{"Arial", true, false}, Case{"Arial-BoldMT", true, true}, Case{"Helvetica", true, false},
          Case{"Helvetica-Bold", true, true}, Case{"ArialRoundwedMTBold", false, false},
          Case{"宋体", false, false}, Case{"arial", false, false}, Case{"", false, false}}) {
        // Names the face in a failure message, since all the cases share the same checks.
        SCOPED_TRACE(c.name);
        auto font = Font::fontWithName(c.name, 12);
        ASSERT_EQ(font != nullptr, c.exists);
        // A face that doesn't exist gives a null font, and the checks below would dereference it.
        if (!font) continue;
        EXPECT_EQ(font->isBold(), c.bold);
        EXPECT_EQ(font->pointSize(), 12);
        EXPECT_FALSE(font->familyName().empty());
    }
    EXPECT_TRUE(Font::boldSystemFontOfSize(14)->isBold());
}

TEST_F(Controls, ALabelAskedForAMissingFaceKeepsItsDefaultFont) {
    auto label = make<Label>(Rect{128, 22, 100, 30});
    ASSERT_TRUE(label->font());
    EXPECT_EQ(label->font()->pointSize(), 17);
    // The missing face gives null, so the size 18 is lost with it. The label still has its default
    // font at this moment, so keeping the font and falling back to the default look the same here.
    label->setFont(Font::fontWithName("宋体", 18));
    EXPECT_EQ(label->font()->fontName(), Font::systemFontOfSize(17)->fontName());
    EXPECT_EQ(label->font()->pointSize(), 17);
    label->setFont(Font::fontWithName("Arial", 15));
    EXPECT_EQ(label->font()->fontName(), "Arial");
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

TEST_F(Controls, AButtonShowsTheNormalStatesValuesWhereAStateHasNone) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 47.5f, 47.5f});
    // Both pictures hold the same pixels. The checks compare shared pointers, so they tell which
    // object is shown, not what it looks like.
    auto normal = picture(40, 40), highlighted = picture(40, 40);
    button->setImage(normal, ControlStateNormal);
    button->setImage(highlighted, ControlStateHighlighted);
    button->setTitle("搜索", ControlStateNormal);
    button->setTitleColor(Color::fromRGB(0, 127, 255), ControlStateNormal);
    button->setTitleColor(Color::fromRGB(151, 217, 255), ControlStateHighlighted);

    EXPECT_EQ(button->currentImage(), normal);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentImage(), highlighted);
    EXPECT_EQ(button->currentTitle(), "搜索");  // no highlighted title: the normal one
    EXPECT_EQ(button->currentTitleColor(), Color::fromRGB(151, 217, 255));
    EXPECT_EQ(button->imageView()->image(), highlighted);
    button->setHighlighted(false);
    // The highlight is cleared first, so selected is the only state set. It has no picture of its
    // own and the normal one shows.
    button->setSelected(true);
    EXPECT_EQ(button->currentImage(), normal);
    // Asks about a state the button isn't in. Disabled has no colour, so the normal one is the
    // answer.
    EXPECT_EQ(button->titleColorForState(ControlStateDisabled), Color::fromRGB(0, 127, 255));
    // No state was given a shadow colour, not even normal, so there is nothing to fall back to.
    EXPECT_FALSE(button->currentTitleShadowColor());
    EXPECT_EQ(button->titleLabel()->text(), "搜索");
}

TEST_F(Controls, AButtonPlacesItsPictureAndTitleInItsMiddle) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 100, 50});
    button->setImage(picture(40, 40), ControlStateNormal);  // 20 x 20 points
    window->addSubview(button);
    drain();
    // The picture is centred on both axes: (100 - 20) / 2 = 40 and (50 - 20) / 2 = 15.
    EXPECT_EQ(button->imageView()->frame(), (Rect{40, 15, 20, 20}));
    EXPECT_TRUE(button->titleLabel()->isHidden());

    button->setFrame({0, 0, 10, 10});  // too small: the picture shrinks, keeping its shape
    drain();
    // The 20 x 20 point picture is halved to 10 x 10 and fills the button, which leaves no margin.
    EXPECT_EQ(button->imageView()->frame(), (Rect{0, 0, 10, 10}));
}

TEST_F(Controls, AnImageViewMadeFromAPictureTakesItsSize) {
    auto view = make<ImageView>(picture(106, 50));
    EXPECT_EQ(view->frame(), (Rect{0, 0, 53, 25}));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    view->setHighlightedImage(picture(2, 2));
    // Giving a highlighted picture changes nothing by itself; it shows once the view is
    // highlighted.
    EXPECT_EQ(view->currentImage(), view->image());
    view->setHighlighted(true);
    EXPECT_EQ(view->currentImage(), view->highlightedImage());
}

TEST_F(Controls, ASpinnerHidesWhileStopped) {
    auto spinner = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame().size, (Size{37, 37}));
    EXPECT_TRUE(spinner->isHidden());
    // Moves the clock off its start, so that a start time of 1 can't be mistaken for a field left
    // at zero.
    advance(1);
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(spinner->animationStartTime(), 1);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // The setting acts at once on a spinner that is already stopped; it needs no new start to
    // appear.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(make<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray)->frame().size, (Size{20, 20}));
}

TEST_F(Controls, ActionsRunWhileTheirTargetLivesAndAlwaysWithoutOne) {
    // A screen that handles a button, a tap and a bar button; it goes away before the second round.
    struct Calls {
        // The counters live outside Screen, so they can still be read after the screen is
        // destroyed.
        int pressed = 0, tapped = 0, done = 0, withoutTarget = 0;
    } calls;
    struct Screen {
        Calls* calls;
        void buttonPressed(Control&) { ++calls->pressed; }
        void viewTapped() { ++calls->tapped; }
        void doneButtonPressed(BarButtonItem&) { ++calls->done; }
    };
    // This is the only strong reference the test holds. If a control kept another, reset() below
    // would not end the screen's life and the second round would still count.
    auto screen = std::make_shared<Screen>(Screen{&calls});

    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 100, 100});
    button->addTarget(screen, &Screen::buttonPressed, ControlEventTouchUpInside);
    // An empty weak pointer means there is no target. It must not be taken for a target that has
    // died, or this action would never run.
    button->addTarget(
        std::weak_ptr<void>(), [&](Control&) { ++calls.withoutTarget; }, ControlEventTouchUpInside);
    // Starts at y 200, below the button's lower edge at 100, so each tap of a round reaches one of
    // the two views.
    auto area = make<View>(Rect{0, 200, 100, 100});
    auto tap = make<TapGestureRecognizer>();
    tap->addTarget(screen, &Screen::viewTapped);
    area->addGestureRecognizer(tap);
    window->addSubview(button);
    window->addSubview(area);
    auto item = std::make_shared<BarButtonItem>("Done", BarButtonItemStyle::Plain);
    item->setAction(screen, &Screen::doneButtonPressed);

    // One use of each control: (50, 50) lies in the button, (50, 250) in the area, and the bar
    // button item, which is in no view here, is activated directly.
    auto round = [&] {
        finger.tapAt({50, 50});
        finger.tapAt({50, 250});
        item->activate();
    };
    round();
    button->sendActionsForControlEvents(ControlEventTouchDown);  // not an event it listens to
    EXPECT_EQ(calls.pressed, 1);
    EXPECT_EQ(calls.tapped, 1);
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(calls.withoutTarget, 1);

    // From here the three actions bound to the screen must be skipped without touching the dead
    // object. Their counts stay at 1 while the action without a target goes to 2.
    screen.reset();
    round();
    EXPECT_EQ(calls.pressed, 1);
    EXPECT_EQ(calls.tapped, 1);
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(calls.withoutTarget, 2);
}

}  // namespace
}  // namespace kit
