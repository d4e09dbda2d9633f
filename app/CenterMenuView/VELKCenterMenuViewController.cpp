/*
 * Lays four coloured strips over a transparent view, keeps them off screen, and slides them in and
 * out in answer to taps. Taps on a strip and taps beside the strips both arrive in singleTaped,
 * which tells them apart by the tag of the recogniser's view. The animations' completion blocks
 * update stripsHidden_ and moving_, and a tap beside the strips is ignored while moving_ is set.
 * viewDidLoad has to run first, since it fills menuItems_, which opening and closing work on.
 */
#include "CenterMenuView/VELKCenterMenuViewController.h"

#include "HTTPService/PingbackService.h"
#include "kit/base/Make.h"
#include "kit/base/Random.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/Label.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/View.h"

#include <array>
#include <cstdint>

namespace talvex {
namespace {

// Bounds in whole points, low not above high, because drawBetween turns their difference into an
// unsigned integer.
struct LengthRange {
    float low, high;
};
// How far a strip sticks out; each opening gives every range to one strip.
constexpr std::array<LengthRange, 4> kLengthRanges{{{50, 65}, {80, 95}, {110, 125}, {140, 155}}};
// A starting height only: the strips wait beyond the right edge at 150, 200, 250 and 300, and
// openStrips gives them new positions before they slide in.
constexpr float kFirstStripTop = 150;

std::shared_ptr<kit::TapGestureRecognizer> oneFingerTap() {
    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    return tap;
}

// A whole number between the bounds, both included, each equally likely.
float drawBetween(const LengthRange& range) {
    // The extra 1 makes the upper bound reachable: for 50 to 65 the span is 16, so the remainder
    // runs from 0 to 15 and the result from 50 to 65.
    auto span = static_cast<std::uint32_t>(range.high - range.low) + 1;
    return range.low + static_cast<float>(kit::Random::next() % span);
}

}  // namespace

void VELKCenterMenuViewController::init() {
    ViewController::init();
    // Both lists follow the order of CenterMenuItem and need ItemCount entries, because
    // viewDidLoad indexes them without a check.
    colors_ = {kit::Color::fromRGB(10, 219, 73, 0.75f), kit::Color::fromRGB(49, 221, 221, 0.75f),
               kit::Color::fromRGB(245, 182, 36, 0.75f), kit::Color::fromRGB(255, 95, 66, 0.75f)};
    labelTexts_ = {"返回", "预览", "分享", "下载"};
    isLeft_ = true;
}

void VELKCenterMenuViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const float width = view()->bounds().width();
    for (int i = 0; i < ItemCount; ++i) {
        auto strip = kit::make<kit::View>(
            kit::Rect{width, kFirstStripTop + i * (viewHeight + viewPaddingY), width, viewHeight});
        strip->setBackgroundColor(colors_[i]);
        auto label = kit::make<kit::Label>(kit::Rect{10, 4, width - 20, viewHeight - 10});
        label->setText(labelTexts_[i]);
        label->setTextColor(kit::Color::white());
        label->setBackgroundColor(kit::Color::clear());
        label->setTag(LabelTag);
        strip->addSubview(label);
        // The tag carries the item number back to singleTaped: 102 less FirstItemTag is 2, Share.
        // The overlay's own view must keep a tag below 100, or a tap on it would count as a
        // choice.
        strip->setTag(FirstItemTag + i);
        auto tap = oneFingerTap();
        tap->addTarget(self<VELKCenterMenuViewController>(), &VELKCenterMenuViewController::singleTaped);
        strip->addGestureRecognizer(tap);
        view()->addSubview(strip);
        menuItems_.push_back(strip);
    }
    stripsHidden_ = true;
    moving_ = false;

    auto tap = oneFingerTap();
    tap->addTarget(self<VELKCenterMenuViewController>(), &VELKCenterMenuViewController::singleTaped);
    view()->addGestureRecognizer(tap);
    for (auto direction : {kit::SwipeDirectionLeft, kit::SwipeDirectionRight}) {
        auto swipe = kit::make<kit::SwipeGestureRecognizer>();
        swipe->setDirection(direction);
        swipe->addTarget(self<VELKCenterMenuViewController>(), &VELKCenterMenuViewController::swipHandler);
        view()->addGestureRecognizer(swipe);
    }
}

void VELKCenterMenuViewController::singleTaped(kit::GestureRecognizer& recognizer) {
    auto tapped = recognizer.view();
    if (!tapped) return;
    if (tapped->tag() >= FirstItemTag) {
        int item = tapped->tag() - FirstItemTag;
        // The delegate hears of the choice before the closing starts; with no delegate the strips
        // still close.
        if (auto delegate = delegate_.lock())
            delegate->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem(item));
        HideAllItemsWithOneClick(item);
        return;
    }
    if (moving_) return;
    report("open");
    const auto bounds = view()->bounds();
    const auto location = recognizer.locationInView(view().get());
    // The side may change only while the strips are hidden, since the closing animations use
    // isLeft_ to find the edge the strips came from.
    if (stripsHidden_) isLeft_ = location.x <= bounds.width() / 2;
    const float stripsHeight = ItemCount * viewHeight;
    // Centres the 200-point block on the finger, then keeps it inside the view. At a height of
    // 480, a tap at 50 gives -50, raised to 0, and a tap at 450 gives 350, lowered to 280.
    float top = location.y - stripsHeight / 2;
    if (top < 0) top = 0;
    if (top + stripsHeight > bounds.height()) top = bounds.height() - stripsHeight;
    moving_ = true;
    if (!stripsHidden_) {
        HideAllItems();
        return;
    }
    openStrips(top);
}

void VELKCenterMenuViewController::openStrips(float top) {
    const float width = view()->bounds().width();
    // The strips first jump to the edge they will enter from, as the last closing may have left
    // them at the other one.
    const float side = isLeft_ ? -width : width;
    for (int i = 0; i < ItemCount; ++i) {
        auto& strip = menuItems_[i];
        auto frame = strip->frame();
        strip->setFrame({side, top + i * viewHeight, frame.width(), frame.height()});
        // Only the inner end of a strip shows, so the text goes to its right end on the left side
        // and to its left end on the right side.
        if (auto label = std::dynamic_pointer_cast<kit::Label>(strip->viewWithTag(LabelTag)))
            label->setTextAlignment(isLeft_ ? kit::TextAlignment::Right : kit::TextAlignment::Left);
    }
    // The explicit this is needed: in its own initialiser the bare name self already means the new
    // local. The copies in the blocks keep the controller alive while the animation holds them.
    auto self = this->self<VELKCenterMenuViewController>();
    kit::View::transition(
        view(), OpenDuration, kit::AnimationOptionTransitionNone,
        [self, width, top] {
            // Each picked range leaves the bag, so its size is 4, 3, 2 and then 1 at the draws and
            // never zero as a divisor. The ranges lie 15 apart, so no two strips get the same
            // length.
            std::vector<LengthRange> bag(kLengthRanges.begin(), kLengthRanges.end());
            for (int i = 0; i < ItemCount; ++i) {
                auto pick = kit::Random::next() % bag.size();
                float length = drawBetween(bag[pick]);
                bag.erase(bag.begin() + static_cast<std::ptrdiff_t>(pick));
                auto& strip = self->menuItems_[i];
                auto frame = strip->frame();
                // With a width of 320 and a length of 60, a left strip stops at -260 and shows its
                // last 60 points; a right one stops at 260 and shows its first 60.
                float x = self->isLeft_ ? -width + length : width - length;
                strip->setFrame({x, top + i * viewHeight, frame.width(), frame.height()});
            }
        },
        [self](bool) {
            self->stripsHidden_ = false;
            self->moving_ = false;
        });
}

void VELKCenterMenuViewController::HideAllItemsWithOneClick(int item) {
    report("close");
    const float width = view()->bounds().width();
    auto self = this->self<VELKCenterMenuViewController>();
    kit::View::animate(
        CloseDuration, 0, kit::AnimationOptionCurveEaseIn,
        [self, width, item] {
            // From the left at a width of 320, the chosen strip runs to 320 and the others return
            // to -320. Both places are off screen, so the completion can mark the strips hidden.
            const float chosenX = self->isLeft_ ? width : -width;
            for (int i = 0; i < ItemCount; ++i) {
                auto& strip = self->menuItems_[i];
                auto frame = strip->frame();
                strip->setFrame({i == item ? chosenX : -chosenX, frame.y(), frame.width(), frame.height()});
            }
        },
        [self](bool) {
            self->moving_ = false;
            self->stripsHidden_ = true;
        });
}

// singleTaped sets moving_ before it calls this; the completion clears it, and until then further
// taps beside the strips do nothing.
void VELKCenterMenuViewController::HideAllItems() {
    report("close");
    const float width = view()->bounds().width();
    auto self = this->self<VELKCenterMenuViewController>();
    kit::View::animate(
        CloseDuration, 0, kit::AnimationOptionCurveEaseIn,
        [self, width] {
            for (auto& strip : self->menuItems_) {
                auto frame = strip->frame();
                strip->setFrame({self->isLeft_ ? -width : width, frame.y(), frame.width(), frame.height()});
            }
        },
        [self](bool) {
            self->moving_ = false;
            self->stripsHidden_ = true;
        });
}

void VELKCenterMenuViewController::swipHandler(kit::GestureRecognizer& recognizer) {
    auto delegate = delegate_.lock();
    auto swipe = dynamic_cast<kit::SwipeGestureRecognizer*>(&recognizer);
    if (!delegate || !swipe) return;
    if (swipe->direction() == kit::SwipeDirectionLeft)
        delegate->VELKCenterMenuViewControllerSwipeToDirection(SwipeDirection::Left);
    else if (swipe->direction() == kit::SwipeDirectionRight)
        delegate->VELKCenterMenuViewControllerSwipeToDirection(SwipeDirection::Right);
}

// The picture id is passed on as it stands, also when none has been set.
void VELKCenterMenuViewController::report(const std::string& openOrClose) const {
    PingbackService::sharedPingbackService()->doPingback_petal(wpid_, openOrClose);
}

}  // namespace talvex
