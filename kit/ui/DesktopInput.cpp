#include "kit/ui/DesktopInput.h"

#include "kit/runtime/Clock.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/TouchDispatcher.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace kit {
namespace {

// The fingers of the wheel and the keys, apart from the mouse's and the touch synthesiser's.
constexpr int kWheelFinger = 1001;
constexpr int kKeyFinger = 1002;
// How far one notch of the wheel drags, and how long after the last notch the wheel's finger lifts.
constexpr float kWheelStep = 40;
constexpr double kWheelRelease = 0.15;
// After the sideways wheel turned a page, how long its further notches are taken as the same turn.
constexpr double kWheelPageRest = 0.4;
// How far a pulling finger moves between two looks at the content.
constexpr float kPullStep = 5;
// Offsets this close count as the same: a drag leaves the content a rounding away from where it aimed.
constexpr float kSamePlace = 0.5f;

// The view a finger at a point of the screen would touch.
std::shared_ptr<View> viewAt(Point point) {
    auto windows = Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Rect frame = (*it)->frame();
        if (auto hit = (*it)->hitTest({point.x - frame.x(), point.y - frame.y()})) return hit;
    }
    return nullptr;
}

bool touches(const std::shared_ptr<View>& hit, const View& view) {
    for (auto v = hit; v; v = v->superview())
        if (v.get() == &view) return true;
    return false;
}

// Each scroll view that shows, with the part of it on the screen in screen points, bottom to top.
void forEachShownScrollView(const std::function<void(const std::shared_ptr<ScrollView>&, Rect)>& visit) {
    Rect screen = Screen::mainScreen().bounds();
    std::function<void(const std::shared_ptr<View>&, const Window&)> walk =
        [&](const std::shared_ptr<View>& view, const Window& window) {
            if (view->isHidden() || view->alpha() <= 0) return;
            if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view)) {
                Rect frame = window.frame();
                Rect shown =
                    scroll->convertRectToView(scroll->bounds(), nullptr).offsetBy(frame.x(), frame.y());
                float left = std::max(shown.minX(), screen.minX()),
                      right = std::min(shown.maxX(), screen.maxX());
                float top = std::max(shown.minY(), screen.minY()),
                      bottom = std::min(shown.maxY(), screen.maxY());
                if (right > left && bottom > top) visit(scroll, {left, top, right - left, bottom - top});
            }
            for (const auto& subview : view->subviews()) walk(subview, window);
        };
    for (const auto& window : Window::windows())
        if (!window->isHidden()) walk(window, *window);
}

// Of the shown scroll views that wanted accepts, the one that shows the largest part of itself, with that
// part; a later one lies on top and wins a tie.
std::pair<std::shared_ptr<ScrollView>, Rect> largestScrollView(
    const std::function<bool(const ScrollView&, Rect shown)>& wanted) {
    std::pair<std::shared_ptr<ScrollView>, Rect> best;
    float bestArea = 0;
    forEachShownScrollView([&](const std::shared_ptr<ScrollView>& scroll, Rect shown) {
        float area = shown.width() * shown.height();
        if (area >= bestArea && wanted(*scroll, shown)) {
            bestArea = area;
            best = {scroll, shown};
        }
    });
    return best;
}

Point middleOf(Rect rect) {
    return {rect.midX(), rect.midY()};
}

bool attachedShows(const std::shared_ptr<View>& attached) {
    return attached && !attached->isHidden();
}

// Content that goes up and down, or that a finger can pull past an end to reach what is attached there.
bool movesVertically(const ScrollView& scroll) {
    return scroll.maximumOffset().y > scroll.minimumOffset().y ||
           attachedShows(scroll.attachedHeaderView()) || attachedShows(scroll.attachedFooterView());
}

bool scrollsHorizontally(const ScrollView& scroll) {
    return scroll.maximumOffset().x > scroll.minimumOffset().x;
}

// A list that a finger at the middle of its shown part would touch: not one covered by another screen.
std::pair<std::shared_ptr<ScrollView>, Rect> largestList(
    const std::function<bool(const ScrollView&)>& wanted) {
    return largestScrollView([&](const ScrollView& scroll, Rect shown) {
        return wanted(scroll) && touches(viewAt(middleOf(shown)), scroll);
    });
}

// The innermost scroll view at a point of the screen that wanted accepts.
std::shared_ptr<ScrollView> scrollViewAt(Point point, const std::function<bool(const ScrollView&)>& wanted) {
    for (auto view = viewAt(point); view; view = view->superview())
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && wanted(*scroll))
            return scroll;
    return nullptr;
}

// The topmost paging scroll view whose shown part holds a point of the screen, whatever lies over it.
std::shared_ptr<ScrollView> pagerAt(Point point) {
    std::shared_ptr<ScrollView> found;
    forEachShownScrollView([&](const std::shared_ptr<ScrollView>& scroll, Rect shown) {
        if (scroll->isPagingEnabled() && shown.contains(point)) found = scroll;
    });
    return found;
}

bool restsAtEnd(const ScrollView& scroll) {
    return !scroll.isDragging() && !scroll.isDecelerating() &&
           scroll.contentOffset().y >= scroll.maximumOffset().y - kSamePlace;
}

// The wheel's step shortened to the room the content has to move: the wheel scrolls within the content
// and never pulls it past its ends (nor, at the top of a list, into a pull-down).
Point wheelStepWithin(const ScrollView& scroll, Point step) {
    Point offset = scroll.contentOffset();
    Point low = scroll.minimumOffset(), high = scroll.maximumOffset();
    // The finger moving down (a step above 0) takes the content towards its start.
    return {std::clamp(step.x, std::min(0.0f, offset.x - high.x), std::max(0.0f, offset.x - low.x)),
            std::clamp(step.y, std::min(0.0f, offset.y - high.y), std::max(0.0f, offset.y - low.y))};
}

// The text inputs a finger could reach in view, in the order of the view tree.
void collectTextInputs(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& inputs) {
    if (view->isHidden() || view->alpha() <= 0 || !view->isUserInteractionEnabled()) return;
    if (dynamic_cast<TextInput*>(view.get())) inputs.push_back(view);
    for (const auto& subview : view->subviews()) collectTextInputs(subview, inputs);
}

}  // namespace

DesktopInput::DesktopInput() = default;

DesktopInput::~DesktopInput() {
    RunLoop::main().cancelPerforms(wheelToken_.get());
}

void DesktopInput::press(Key key) {
    if (Keyboard::shared().isVisible() && key != Key::Escape) return editingKey(key);
    switch (key) {
        case Key::Escape:
            return escape();
        case Key::Left:
            return flickPages({1, 0});
        case Key::Right:
            return flickPages({-1, 0});
        case Key::Down:
            return flickPages({0, 1});
        case Key::Home:
        case Key::End:
            return scrollBy(key == Key::Home ? -INFINITY : INFINITY, false);
        case Key::PageUp:
        case Key::PageDown:
            return scrollBy(key == Key::PageUp ? -1 : 1, true);
        case Key::Refresh:
            return refresh();
        case Key::Tab:
        case Key::Return:
        case Key::Backspace:
            return;
    }
}

// The keys of the text input that has the keyboard; the lists and pages stay where they are.
void DesktopInput::editingKey(Key key) {
    Keyboard& keyboard = Keyboard::shared();
    using Motion = TextInput::CaretMotion;
    switch (key) {
        case Key::Return:
            keyboard.pressReturn();
            return;
        case Key::Backspace:
            keyboard.deleteBackward();
            return;
        case Key::Left:
            keyboard.moveCaret(Motion::Left);
            return;
        case Key::Right:
            keyboard.moveCaret(Motion::Right);
            return;
        case Key::Home:
            keyboard.moveCaret(Motion::Start);
            return;
        case Key::End:
            keyboard.moveCaret(Motion::End);
            return;
        case Key::Tab:
            return nextTextInput();
        default:
            return;
    }
}

void DesktopInput::escape() {
    std::shared_ptr<Responder> responder = AlertView::showingAlert();
    if (!responder) responder = viewAt(Screen::mainScreen().bounds().center());
    for (; responder; responder = responder->nextResponder())
        if (responder->accessibilityPerformEscape()) return;
}

// The keyboard goes to the next input after the one that has it, in its window, as a finger tapping it
// would give it; past the last one, back to the first.
void DesktopInput::nextTextInput() {
    auto focused = Keyboard::shared().firstResponder();
    auto window = focused ? focused->window() : nullptr;
    if (!window) return;
    std::vector<std::shared_ptr<View>> inputs;
    collectTextInputs(window, inputs);
    auto at = std::find(inputs.begin(), inputs.end(), focused);
    if (at == inputs.end()) return;
    std::rotate(inputs.begin(), at, inputs.end());
    for (auto it = inputs.begin() + 1; it != inputs.end(); ++it)
        if (dynamic_cast<TextInput&>(**it).becomeFirstResponder()) return;
}

void DesktopInput::flickPages(Point direction) {
    auto [pager, shown] =
        largestScrollView([](const ScrollView& scroll, Rect) { return scroll.isPagingEnabled(); });
    if (pager) flick(*pager, middleOf(shown), direction);
}

void DesktopInput::flick(const ScrollView& pager, Point at, Point direction) {
    float length = pager.bounds().width() / 2 + 1;
    drag(at, {direction.x * length, direction.y * length});
}

// Towards the end (amount above 0) or the start: amount pages of the visible part (less a wheel's step,
// so that a line stays in view), or, unbounded, all the way. Never past the content's ends; towards the
// end of a list that rests there, a pull past it.
void DesktopInput::scrollBy(float amount, bool pages) {
    auto [scroll, shown] = largestList(movesVertically);
    if (!scroll) return;
    EdgeInsets inset = scroll->contentInset();
    float page = std::max(kWheelStep, scroll->bounds().height() - inset.top - inset.bottom - kWheelStep);
    float wanted = pages ? amount * page : amount;
    float offset = scroll->contentOffset().y;
    float distance =
        std::clamp(wanted, scroll->minimumOffset().y - offset, scroll->maximumOffset().y - offset);
    if (std::fabs(distance) >= kSamePlace)
        drag(middleOf(shown), {0, -distance});
    else if (amount > 0 && restsAtEnd(*scroll))
        pull(*scroll, middleOf(shown), 1);
}

void DesktopInput::refresh() {
    auto [scroll, shown] =
        largestList([](const ScrollView& s) { return attachedShows(s.attachedHeaderView()); });
    if (!scroll) return;
    float fromStart = scroll->contentOffset().y - scroll->minimumOffset().y;
    if (fromStart >= kSamePlace) drag(middleOf(shown), {0, fromStart});
    pull(*scroll, middleOf(shown), -1);
}

void DesktopInput::pull(ScrollView& scroll, Point at, int edge) {
    auto attached = edge < 0 ? scroll.attachedHeaderView() : scroll.attachedFooterView();
    if (!attachedShows(attached)) return;
    liftWheel();
    auto keep = scroll.shared_from_this();
    auto past = [&] {
        return edge < 0 ? scroll.minimumOffset().y - scroll.contentOffset().y
                        : scroll.contentOffset().y - scroll.maximumOffset().y;
    };
    const float wanted = attached->frame().height();
    // The content follows a finger past an end less and less: it gives up after twice the list's height.
    const float farthest = 2 * scroll.bounds().height();
    TouchDispatcher& touches = TouchDispatcher::shared();
    Point finger = at;
    touches.began({{kKeyFinger, finger}});
    for (float moved = 0; past() <= wanted && moved < farthest; moved += kPullStep) {
        finger.y -= float(edge) * kPullStep;
        touches.moved({{kKeyFinger, finger}});
    }
    // Held still there before it lifts: no speed for the content to fly on with.
    touches.moved({{kKeyFinger, finger}});
    touches.ended({{kKeyFinger, finger}});
}

// A finger put down at from, moved by by and lifted at once: at rest, so the content stops where it is.
void DesktopInput::drag(Point from, Point by) {
    liftWheel();
    float length = std::hypot(by.x, by.y);
    if (length <= 0) return;
    // A drag begins only once the finger has moved a little, and counts from there.
    float lead = PanGestureRecognizer::Hysteresis / length;
    Point started{from.x + by.x * lead, from.y + by.y * lead};
    Point to{started.x + by.x, started.y + by.y};
    TouchDispatcher& touches = TouchDispatcher::shared();
    touches.began({{kKeyFinger, from}});
    touches.moved({{kKeyFinger, started}});
    touches.moved({{kKeyFinger, to}});
    touches.moved({{kKeyFinger, to}});
    touches.ended({{kKeyFinger, to}});
}

void DesktopInput::wheel(Point at, Point notches) {
    double now = Clock::current().now();
    bool afterStill = now - lastNotch_ >= kWheelRelease;
    lastNotch_ = now;
    bool sideways = std::fabs(notches.x) > std::fabs(notches.y);
    if (!wheelDown_) {
        if (sideways) {
            if (auto pager = pagerAt(at)) return wheelPage(*pager, at, notches.x);
        }
        wheelScroll_ = scrollViewAt(at, sideways ? scrollsHorizontally : movesVertically);
        wheelPoint_ = at;
    }
    auto scroll = wheelScroll_.lock();
    if (!scroll) return;
    Point step = wheelStepWithin(*scroll, {notches.x * kWheelStep, notches.y * kWheelStep});
    if (step.x == 0 && step.y == 0) {
        if (!wheelDown_ && afterStill && !sideways && notches.y < 0 && restsAtEnd(*scroll))
            pull(*scroll, at, 1);
        return;
    }
    if (!wheelDown_) {
        wheelDown_ = true;
        TouchDispatcher::shared().began({{kWheelFinger, wheelPoint_}});
        // The finger first moves the little a drag needs to begin the wheel's way, so that the first notch
        // already scrolls by its step.
        float lead = PanGestureRecognizer::Hysteresis / std::hypot(step.x, step.y);
        wheelPoint_ = {wheelPoint_.x + step.x * lead, wheelPoint_.y + step.y * lead};
        TouchDispatcher::shared().moved({{kWheelFinger, wheelPoint_}});
    }
    wheelPoint_ = {wheelPoint_.x + step.x, wheelPoint_.y + step.y};
    TouchDispatcher::shared().moved({{kWheelFinger, wheelPoint_}});
    RunLoop::main().cancelPerforms(wheelToken_.get());
    RunLoop::main().performAfter(kWheelRelease, wheelToken_, [this] { liftWheel(); });
}

// A sideways notch over a paging scroll view is a swipe the finger's way; the notches of a moment make
// one.
void DesktopInput::wheelPage(const ScrollView& pager, Point at, float dx) {
    double now = Clock::current().now();
    bool turning = now < wheelPageRestUntil_;
    wheelPageRestUntil_ = now + kWheelPageRest;
    if (!turning) flick(pager, at, {dx < 0 ? -1.0f : 1.0f, 0});
}

void DesktopInput::liftWheel() {
    if (!wheelDown_) return;
    wheelDown_ = false;
    RunLoop::main().cancelPerforms(wheelToken_.get());
    TouchDispatcher::shared().moved({{kWheelFinger, wheelPoint_}});
    TouchDispatcher::shared().ended({{kWheelFinger, wheelPoint_}});
}

}  // namespace kit
