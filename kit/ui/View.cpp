/*
 * Implements the view tree: geometry, layout, hit testing and animation. Setters call
 * willChangeAnimated before they store a new model value, so the old one is recorded while an
 * AnimationGroup is current; the presentation getters blend from that record towards the model by
 * the clock. A changed size marks the view for layout and resizes its subviews by their masks.
 * Marked views wait in one shared queue for the end of the run-loop turn, unless layoutIfNeeded
 * comes first. Queueing and animating call shared_from_this, so a view must already be owned by a
 * shared_ptr, which rules out its constructor.
 */
#include "kit/ui/View.h"

#include "kit/runtime/Clock.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/AnimationGroup.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace kit {
namespace {

// Keys into animations_. A frame has no key of its own: it animates as a position and a bounds
// size.
constexpr const char* kPosition = "position";  // the frame's origin
constexpr const char* kBoundsOrigin = "bounds.origin";
constexpr const char* kBoundsSize = "bounds.size";
constexpr const char* kAlpha = "alpha";
constexpr const char* kBackgroundColor = "backgroundColor";

// Views waiting for the layout pass at the end of the run-loop turn.
struct LayoutQueue {
    // Weak, so queueing does not keep a view alive; the pass skips those that are gone.
    std::vector<std::weak_ptr<View>> pending;
    // Alive while the pass is registered with the run loop (a reset of the loop drops it).
    std::weak_ptr<void> observerToken;
    // Set while the pass runs, so that a layout handler which triggers it again does not nest a
    // second pass.
    bool inPass = false;
};

LayoutQueue& layoutQueue() {
    static LayoutQueue queue;
    return queue;
}

void ensureLayoutObserver() {
    LayoutQueue& queue = layoutQueue();
    if (!queue.observerToken.expired()) return;
    // After this function returns, only the observer's lambda owns the token. When the run loop
    // drops the observer the token expires, and the next call registers a new one.
    auto token = std::make_shared<int>(0);
    queue.observerToken = token;
    RunLoop::main().addTurnEndObserver([token] { View::layoutPendingViews(); });
}

// 0 for a root. The layout pass sorts by it to place parents before their children.
int depthOf(const View& view) {
    int depth = 0;
    for (auto v = view.superview(); v; v = v->superview()) ++depth;
    return depth;
}

using Values = std::array<float, 4>;
// Every animated property is packed into four floats so that one blend serves them all; unused
// slots are 0 at both ends and stay 0.
Values pointValue(Point p) {
    return {p.x, p.y, 0, 0};
}
Values sizeValue(Size s) {
    return {s.width, s.height, 0, 0};
}
Values colorValue(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// One axis of autoresizing: the flexible parts share the change of the superview's size in proportion
// to their sizes (equally when they have none).
void resizeAxis(float& origin, float& size, float oldSuper, float newSuper, bool flexMin, bool flexSize,
                bool flexMax) {
    // Say the superview grows from 100 to 200 around a part at 10 with size 80. If only the size
    // is flexible it takes all 100 and becomes 180. If all three are flexible, the parts 10, 80
    // and 10 share it, giving origin 20 and size 160.
    float delta = newSuper - oldSuper;
    int flexible = int(flexMin) + int(flexSize) + int(flexMax);
    if (delta == 0 || flexible == 0) return;
    float minMargin = origin, maxMargin = oldSuper - origin - size;
    float parts[3] = {flexMin ? minMargin : 0, flexSize ? size : 0, flexMax ? maxMargin : 0};
    float total = parts[0] + parts[1] + parts[2];
    // A negative margin, from a view that sticks out of its superview, or a total of 0 cannot be
    // used as a proportion, so the change is then split evenly among the flexible parts.
    bool proportional = total > 0 && parts[0] >= 0 && parts[1] >= 0 && parts[2] >= 0;
    auto share = [&](bool flex, float part) {
        if (!flex) return 0.0f;
        return proportional ? delta * part / total : delta / float(flexible);
    };
    // The share of the far margin is not stored; it is simply the space left over. A shrinking
    // superview can take the size down to 0 but no lower.
    origin += share(flexMin, parts[0]);
    size = std::max(0.0f, size + share(flexSize, parts[1]));
}

}  // namespace

View::View() = default;

View::View(Rect frame) : origin_(frame.origin), bounds_{{0, 0}, frame.size} {}

View::~View() = default;

// Geometry.

void View::setFrame(Rect frame) {
    setOrigin(frame.origin);
    setBoundsSize(frame.size);
}

void View::setBounds(Rect bounds) {
    // Inside an animation even an unchanged origin is recorded, which lets the new group replace
    // an animation of the origin that is still running in another.
    if (bounds.origin != bounds_.origin || AnimationGroup::current()) {
        willChangeAnimated(kBoundsOrigin, pointValue(bounds_.origin));
        bounds_.origin = bounds.origin;
    }
    // The bounds change around the centre.
    Point c = center();
    // Uses the centre read before the size changes: x 10 with width 100 has its centre at 60, so a
    // new width of 40 moves x to 40.
    setOrigin({c.x - bounds.size.width / 2, c.y - bounds.size.height / 2});
    setBoundsSize(bounds.size);
}

void View::setCenter(Point center) {
    setOrigin({center.x - bounds_.size.width / 2, center.y - bounds_.size.height / 2});
}

void View::setOrigin(Point origin) {
    willChangeAnimated(kPosition, pointValue(origin_));
    origin_ = origin;
}

void View::setBoundsSize(Size size) {
    Size old = bounds_.size;
    // Must come before the assignment, while the old size is still there. It also comes before the
    // test for equality, so setting the same size in an animation still replaces an older one.
    willChangeAnimated(kBoundsSize, sizeValue(old));
    bounds_.size = size;
    if (old == size) return;
    setNeedsLayout();
    resizeSubviews(old);
}

void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) return;
    // The old size is passed along because bounds_ already holds the new one. The copy keeps the
    // loop valid if a subview changes the tree as it is resized.
    for (const auto& sub : std::vector(subviews_)) sub->autoresize(oldSize, bounds_.size);
}

void View::autoresize(Size oldSuperSize, Size newSuperSize) {
    unsigned m = autoresizingMask_;
    if (m == AutoresizingNone) return;
    Rect f = frame();
    resizeAxis(f.origin.x, f.size.width, oldSuperSize.width, newSuperSize.width,
               m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth,
               m & AutoresizingFlexibleRightMargin);
    resizeAxis(f.origin.y, f.size.height, oldSuperSize.height, newSuperSize.height,
               m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight,
               m & AutoresizingFlexibleBottomMargin);
    // Going through setFrame passes the resize on to this view's own subviews and lets it take
    // part in a current animation.
    setFrame(f);
}

Rect View::presentationFrame() const {
    auto o = presentationOf(kPosition, pointValue(origin_));
    auto s = presentationOf(kBoundsSize, sizeValue(bounds_.size));
    return {o[0], o[1], s[0], s[1]};
}

Rect View::presentationBounds() const {
    auto o = presentationOf(kBoundsOrigin, pointValue(bounds_.origin));
    auto s = presentationOf(kBoundsSize, sizeValue(bounds_.size));
    return {o[0], o[1], s[0], s[1]};
}

Point View::presentationCenter() const {
    return presentationFrame().center();
}

float View::presentationAlpha() const {
    return presentationOf(kAlpha, {alpha_, 0, 0, 0})[0];
}

Color View::presentationBackgroundColor() const {
    auto c = presentationOf(kBackgroundColor, colorValue(backgroundColor_));
    return {c[0], c[1], c[2], c[3]};
}

// Each step up takes off the view's bounds origin and adds its place in the superview: x 130 in a
// view at 20 whose bounds start at 100 becomes 50. The root's own origin is not added, so the
// result is in the root's coordinates.
Point View::pointToRoot(Point p) const {
    const View* v = this;
    for (auto sup = v->superview(); sup; sup = sup->superview()) {
        p = {p.x - v->bounds_.origin.x + v->origin_.x, p.y - v->bounds_.origin.y + v->origin_.y};
        v = sup.get();
    }
    return p;
}

Point View::pointFromRoot(Point p) const {
    std::vector<const View*> chain;
    // Collected from the view upwards and applied in reverse, so each step of pointToRoot is
    // undone from the root down. The root itself is not in the chain.
    for (const View* v = this; v->superview(); v = v->superview().get()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = {p.x - (*it)->origin_.x + (*it)->bounds_.origin.x,
             p.y - (*it)->origin_.y + (*it)->bounds_.origin.y};
    return p;
}

namespace {

// The root of a view's tree and where that root stands on the screen (windows have frames there).
std::pair<const View*, Point> rootAndOffset(const View* view) {
    const View* root = view;
    for (auto sup = view->superview(); sup; sup = sup->superview()) root = sup.get();
    // A root that is not a window has no place on the screen and counts as standing at 0, 0.
    Point offset = dynamic_cast<const Window*>(root) ? root->frame().origin : Point{};
    return {root, offset};
}

}  // namespace

Point View::convertPointToView(Point point, const View* view) const {
    Point p = pointToRoot(point);
    if (!view) return p;
    auto [root, offset] = rootAndOffset(this);
    auto [otherRoot, otherOffset] = rootAndOffset(view);
    // Only views in different trees need the detour over the screen: x 150 in a window at 0 is x
    // 50 in a window at 100.
    if (root != otherRoot) p = {p.x + offset.x - otherOffset.x, p.y + offset.y - otherOffset.y};
    return view->pointFromRoot(p);
}

Point View::convertPointFromView(Point point, const View* view) const {
    if (!view) return pointFromRoot(point);
    return view->convertPointToView(point, this);
}

Rect View::convertRectToView(Rect rect, const View* view) const {
    // Conversion only shifts points and does not scale, so the size carries over unchanged.
    return {convertPointToView(rect.origin, view), rect.size};
}

Rect View::convertRectFromView(Rect rect, const View* view) const {
    return {convertPointFromView(rect.origin, view), rect.size};
}

// The tree.

void View::addSubview(std::shared_ptr<View> view) {
    insertSubviewAtIndex(std::move(view), subviews_.size());
}

void View::insertSubviewAtIndex(std::shared_ptr<View> view, std::size_t index) {
    // A view cannot hold itself or one of its ancestors.
    if (!view || isDescendantOfView(view.get())) return;
    // Within the same superview this is a mere reordering, without willMoveToSuperview. The index
    // counts after the removal: moving A to 2 in A, B, C gives B, C, A. An index past the end is
    // cut to the end, so adding a view again brings it to the front.
    if (view->superview().get() == this) {
        std::erase(subviews_, view);
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        return;
    }
    // Called while the view still has its old superview and before either list changes.
    view->willMoveToSuperview(this);
    if (auto old = view->superview()) view->detachFrom(*old);
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = std::static_pointer_cast<View>(shared_from_this());
    // A view that still owes a layout has to be in the queue now that it may have gained a window;
    // one already queued is not added twice.
    if (view->needsLayout_) view->enqueueLayout();
}

// The caller must hold a reference to this view, since erasing it from the list may drop the last
// other one before superview_ is reset. It must also have called willMoveToSuperview.
void View::detachFrom(View& superview) {
    std::erase_if(superview.subviews_, [this](const auto& v) { return v.get() == this; });
    superview_.reset();
}

void View::removeFromSuperview() {
    auto sup = superview();
    if (!sup) return;
    auto keep = shared_from_this();
    willMoveToSuperview(nullptr);
    detachFrom(*sup);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Moves the view to the end and keeps the order of the rest. The end is the front, as hitTest
    // searches from there.
    std::rotate(it, it + 1, subviews_.end());
}

bool View::isDescendantOfView(const View* view) const {
    if (!view) return false;
    // A view counts as its own descendant, which is also what stops insertSubviewAtIndex from
    // putting a view into itself.
    if (view == this) return true;
    for (auto v = superview(); v; v = v->superview())
        if (v.get() == view) return true;
    return false;
}

std::shared_ptr<Window> View::window() const {
    // The walk starts at the view itself, so a window returns itself. The result is null when the
    // root is not a window.
    auto root = std::const_pointer_cast<View>(std::static_pointer_cast<const View>(shared_from_this()));
    for (auto sup = root->superview(); sup; sup = sup->superview()) root = sup;
    return std::dynamic_pointer_cast<Window>(root);
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Searches depth first, beginning with the view itself; among equal tags the first one met
    // wins.
    if (tag_ == tag) return std::static_pointer_cast<View>(shared_from_this());
    for (const auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

std::string View::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates the returned string, so it has to be freed here. If it fails, the
    // mangled name is used; otherwise kit::Toolbar becomes Toolbar.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void View::willMoveToSuperview(View*) {}

// State.

void View::setAlpha(float alpha) {
    willChangeAnimated(kAlpha, {alpha_, 0, 0, 0});
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

void View::setBackgroundColor(Color color) {
    willChangeAnimated(kBackgroundColor, colorValue(backgroundColor_));
    backgroundColor_ = color;
}

// Layout.

void View::setNeedsLayout() {
    needsLayout_ = true;
    enqueueLayout();
}

void View::enqueueLayout() {
    // Comes before the early return, so a view that is already queued still gets the observer
    // registered again after a reset of the run loop.
    ensureLayoutObserver();
    if (layoutQueued_) return;
    layoutQueued_ = true;
    layoutQueue().pending.push_back(std::static_pointer_cast<View>(shared_from_this()));
}

void View::layoutIfNeeded() {
    // Keeps the view alive should its own layout code remove it from the tree.
    auto keep = shared_from_this();
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a request made during the layout is not lost. The
        // queue entry stays behind, and the next pass drops it on finding the flag cleared.
        needsLayout_ = false;
        auto controller = viewController();
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    for (const auto& sub : std::vector(subviews_)) sub->layoutIfNeeded();
}

void View::layoutSubviews() {}

void View::layoutPendingViews() {
    LayoutQueue& queue = layoutQueue();
    if (queue.inPass) return;
    queue.inPass = true;
    // Laying out may ask for more layout (a parent placing its children); a bounded number of rounds
    // keeps a view that always asks again from stalling the loop.
    for (int round = 0; round < 32 && !queue.pending.empty(); ++round) {
        std::vector<std::pair<int, std::shared_ptr<View>>> ready;
        std::vector<std::weak_ptr<View>> waiting;
        for (const auto& weak : queue.pending) {
            auto view = weak.lock();
            if (!view) continue;
            // Already laid out through layoutIfNeeded; it only has to leave the queue.
            if (!view->needsLayout_) {
                view->layoutQueued_ = false;
            } else if (view->window()) {
                view->layoutQueued_ = false;
                ready.emplace_back(depthOf(*view), view);
            } else {
                // Without a window the view stays queued, layoutQueued_ still set, until a pass
                // finds it in one.
                waiting.push_back(weak);
            }
        }
        // Has to happen before any layout runs, because layoutSubviews may add to pending for the
        // next round. Requests left after the last round wait for the end of a later turn.
        queue.pending = std::move(waiting);
        // Only views without a window are left, and further rounds would not change that.
        if (ready.empty()) break;
        // Parents go first, since their layout may resize children due in the same round. Views of
        // equal depth keep the order in which they were queued.
        std::stable_sort(ready.begin(), ready.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [depth, view] : ready) {
            // A view earlier in this round may have laid this one out through layoutIfNeeded.
            if (!view->needsLayout_) continue;
            view->needsLayout_ = false;
            auto controller = view->viewController();
            if (controller) controller->viewWillLayoutSubviews();
            view->layoutSubviews();
            if (controller) controller->viewDidLayoutSubviews();
        }
    }
    queue.inPass = false;
}

// Gesture recognisers.

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // A recogniser belongs to one view at a time. Adding it again to the same view moves it to the
    // end of the list.
    if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
    recognizer->view_ = std::static_pointer_cast<View>(shared_from_this());
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    (*it)->view_.reset();
    recognizers_.erase(it);
}

// Hit testing.

std::shared_ptr<View> View::hitTest(Point point) {
    // Any of these shuts out the whole subtree, not just this view.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01f || blocksInteractionWhileAnimating())
        return nullptr;
    // Subviews are not asked about a point outside this view, so a part that sticks out takes no
    // touches unless pointInside is overridden.
    if (!pointInside(point)) return nullptr;
    auto subviews = subviews_;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const View& sub = **it;
        // The single step down of pointFromRoot. It uses the model's geometry, so a moving view is
        // hit at its destination, not where it appears.
        Point inSub{point.x - sub.origin_.x + sub.bounds_.origin.x,
                    point.y - sub.origin_.y + sub.bounds_.origin.y};
        if (auto hit = (*it)->hitTest(inSub)) return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

bool View::pointInside(Point point) const {
    return bounds_.contains(point);
}

// Animations.

void View::animate(double duration, const std::function<void()>& changes, Completion completion) {
    animate(duration, 0, AnimationOptionNone, changes, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                   Completion completion) {
    double now = Clock::current().now();
    // A negative delay or duration counts as 0.
    auto group = std::make_shared<AnimationGroup>(now + std::max(0.0, delay), std::max(0.0, duration),
                                                  options, std::move(completion));
    group->run(changes);
}

void View::transition(const std::shared_ptr<View>&, double duration, unsigned options,
                      const std::function<void()>& changes, Completion completion) {
    animate(duration, 0, options, changes, std::move(completion));
}

// Must be called before the model changes, with the old value. Outside an animation it does
// nothing, and an animation already running then heads for the new model value.
void View::willChangeAnimated(std::string_view key, const AnimatedValue& modelBefore) {
    auto group = AnimationGroup::current();
    if (!group) return;
    auto it = animations_.find(key);
    // Set again in the same animation: it keeps running from where it started.
    if (it != animations_.end() && it->second.group.lock() == group) return;
    // With alpha halfway from 0 to 1 on a linear curve, an animation back to 0 starts at 0.5 if it
    // begins from the current state, and otherwise jumps to 1 first.
    AnimatedValue from = group->beginsFromCurrentState() ? presentationOf(key, modelBefore) : modelBefore;
    if (it != animations_.end()) {
        // The group is taken out and the entry erased before cut, so whatever cut sets off no
        // longer finds the old animation and cannot invalidate the iterator in use.
        auto replaced = it->second.group.lock();
        animations_.erase(it);
        if (replaced) replaced->cut();
    }
    animations_.emplace(std::string(key),
                        RunningAnimation{from, group->begin(), group->duration(), group->curve(), group});
    group->added(std::static_pointer_cast<View>(shared_from_this()), std::string(key));
}

View::AnimatedValue View::presentationOf(std::string_view key, const AnimatedValue& model) const {
    auto it = animations_.find(key);
    if (it == animations_.end()) return model;
    const RunningAnimation& a = it->second;
    double now = Clock::current().now();
    // During the delay the old value is still shown.
    if (now < a.begin) return a.from;
    // A duration of 0 is caught here, before the division. Past the end the model is shown even if
    // the entry has not been removed yet.
    if (a.duration <= 0 || now >= a.begin + a.duration) return model;
    float p = animationCurveValue(a.curve, float((now - a.begin) / a.duration));
    AnimatedValue value;
    // The model is the end point: from 0 to 8 over 2 seconds, 0.5 seconds in is a fraction of 0.25
    // and, on a linear curve, a value of 2.
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = a.from[i] + (model[i] - a.from[i]) * p;
    return value;
}

bool View::hasRunningAnimations() const {
    return std::any_of(animations_.begin(), animations_.end(), [](const auto& entry) {
        auto group = entry.second.group.lock();
        return group && !group->hasEnded();
    });
}

// One running animation whose group does not allow interaction is enough for hitTest to pass over
// the view and its subviews.
bool View::blocksInteractionWhileAnimating() const {
    return std::any_of(animations_.begin(), animations_.end(), [](const auto& entry) {
        auto group = entry.second.group.lock();
        return group && !group->hasEnded() && !group->allowsUserInteraction();
    });
}

void View::endAnimation(std::string_view key, const AnimationGroup& group) {
    auto it = animations_.find(key);
    // The group is compared so that the end of a replaced animation does not remove the newer one
    // under the same key.
    if (it != animations_.end() && it->second.group.lock().get() == &group) animations_.erase(it);
}

void View::removeAnimations() {
    // Moved out first, so animations_ is already empty when cut runs and the loop is unaffected by
    // calls back into this view.
    auto removed = std::move(animations_);
    animations_.clear();
    for (auto& [key, animation] : removed)
        if (auto group = animation.group.lock()) group->cut();
}

std::shared_ptr<Responder> View::nextResponder() const {
    // A controller comes in the responder chain between its view and that view's superview.
    if (auto controller = viewController()) return controller;
    return superview();
}

}  // namespace kit
