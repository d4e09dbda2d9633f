#include "kit/ui/ScrollView.h"

#include "kit/runtime/Clock.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/ScrollViewDelegate.h"
#include "kit/ui/ScrollViewPanGestureRecognizer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kit {
namespace {

constexpr const char* kContentInset = "contentInset";
constexpr double kFrameInterval = 1.0 / 60;
// Physics steps at most this long, whatever the frame rate.
constexpr float kMaxStep = 1.0f / 120;
// Below this speed (points per second) the content counts as resting.
constexpr float kRestingSpeed = 5;
// Closer than this to a bounce or snap target, at a speed below kSettleSpeed, the content is there.
constexpr float kSettleDistance = 0.5f;
constexpr float kSettleSpeed = 30;
// The spring that pulls the content back into range or onto a page: critically damped.
constexpr float kSpringOmega = 14;
// A release faster than this moves to the next page in its direction.
constexpr float kPageFlickSpeed = 200;
constexpr float kRubberBandFactor = 0.55f;

std::array<float, 4> insetValue(const EdgeInsets& e) {
    return {e.top, e.left, e.bottom, e.right};
}

// How far content pulled overshoot points past an edge moves: less and less the further it goes.
float rubberBand(float overshoot, float dimension) {
    if (dimension <= 0) return 0;
    return (1 - 1 / (overshoot * kRubberBandFactor / dimension + 1)) * dimension;
}

float rubberBanded(float raw, float minimum, float maximum, float dimension) {
    if (raw < minimum) return minimum - rubberBand(minimum - raw, dimension);
    if (raw > maximum) return maximum + rubberBand(raw - maximum, dimension);
    return raw;
}

}  // namespace

ScrollView::ScrollView() {
    setClipsToBounds(true);
}

ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
}

ScrollView::~ScrollView() {
    if (frameTimer_) frameTimer_->invalidate();
}

void ScrollView::prepare() {
    pan_ = make<ScrollViewPanGestureRecognizer>();
    std::weak_ptr<ScrollView> weak = self<ScrollView>();
    pan_->addTarget(weak_from_this(), [weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(pan_);
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() const {
    return pan_;
}

// Geometry.

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    notify(Key::ContentSize);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (dragging_) {
        applyContentOffset(offset);
        return;
    }
    stopMotion();
    if (!animated || offset == contentOffset()) {
        applyContentOffset(offset);
        return;
    }
    animationFrom_ = contentOffset();
    animationTo_ = offset;
    animationBegin_ = Clock::current().now();
    startMotion(Motion::Animating);
}

void ScrollView::applyContentOffset(Point offset) {
    if (offset == contentOffset()) return;
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    auto keep = shared_from_this();
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
    notify(Key::ContentOffset);
}

void ScrollView::setContentInset(EdgeInsets inset) {
    willChangeAnimated(kContentInset, insetValue(contentInset_));
    contentInset_ = inset;
    // Content at rest goes back into the new range; moving content finds it by itself.
    if (!dragging_ && !tracking_ && motion_ == Motion::None)
        applyContentOffset(clampedOffset(contentOffset()));
}

EdgeInsets ScrollView::presentationContentInset() const {
    auto v = presentationOf(kContentInset, insetValue(contentInset_));
    return {v[0], v[1], v[2], v[3]};
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
    Rect visible = bounds();
    Point offset = visible.origin;
    auto fit = [](float& origin, float size, float start, float length) {
        if (length >= size || start < origin)
            origin = start;
        else if (start + length > origin + size)
            origin = start + length - size;
    };
    fit(offset.x, visible.width(), rect.x(), rect.width());
    fit(offset.y, visible.height(), rect.y(), rect.height());
    setContentOffset(clampedOffset(offset), animated);
}

void ScrollView::setFrame(Rect frame) {
    Rect old = this->frame();
    View::setFrame(frame);
    if (this->frame() != old) notify(Key::Frame);
}

Rect ScrollView::tilingRect() const {
    Rect model = bounds(), shown = presentationBounds();
    float minX = std::min(model.minX(), shown.minX()), minY = std::min(model.minY(), shown.minY());
    float maxX = std::max(model.maxX(), shown.maxX()), maxY = std::max(model.maxY(), shown.maxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

Point ScrollView::minimumOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumOffset() const {
    Point minimum = minimumOffset();
    Size size = bounds().size;
    return {std::max(minimum.x, contentSize_.width + contentInset_.right - size.width),
            std::max(minimum.y, contentSize_.height + contentInset_.bottom - size.height)};
}

Point ScrollView::clampedOffset(Point offset) const {
    Point minimum = minimumOffset(), maximum = maximumOffset();
    return {std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
}

bool ScrollView::canScrollHorizontally() const {
    return maximumOffset().x > minimumOffset().x;
}

// A scroll view that cannot scroll sideways still bounces up and down, as lists do.
bool ScrollView::canScrollVertically() const {
    return maximumOffset().y > minimumOffset().y || !canScrollHorizontally();
}

// Zooming.

void ScrollView::setZoomScale(float scale) {
    scale = std::min(std::max(scale, minimumZoomScale_), maximumZoomScale_);
    if (scale == zoomScale_) return;
    zoomScale_ = scale;
    auto view = zoomingView();
    if (!view) return;
    Size size = view->bounds().size;
    setContentSize({size.width * scale, size.height * scale});
}

std::shared_ptr<View> ScrollView::zoomingView() const {
    auto d = delegate();
    // The delegate's protocol takes the scroll view as it is handed to every callback.
    return d ? d->viewForZoomingInScrollView(const_cast<ScrollView&>(*this)) : nullptr;
}

// Observers.

ScrollView::ObserverId ScrollView::addObserver(Key key, std::weak_ptr<void> owner, Observer observer) {
    std::weak_ptr<void> none;
    observer.id = nextObserverId_++;
    observer.key = key;
    observer.hasOwner = owner.owner_before(none) || none.owner_before(owner);
    observer.owner = std::move(owner);
    observers_.push_back(std::move(observer));
    return observers_.back().id;
}

ScrollView::ObserverId ScrollView::addContentOffsetObserver(std::weak_ptr<void> observer,
                                                            std::function<void(Point)> callback) {
    Observer o{};
    o.point = std::move(callback);
    return addObserver(Key::ContentOffset, std::move(observer), std::move(o));
}

ScrollView::ObserverId ScrollView::addContentSizeObserver(std::weak_ptr<void> observer,
                                                          std::function<void(Size)> callback) {
    Observer o{};
    o.size = std::move(callback);
    return addObserver(Key::ContentSize, std::move(observer), std::move(o));
}

ScrollView::ObserverId ScrollView::addFrameObserver(std::weak_ptr<void> observer,
                                                    std::function<void(Rect)> callback) {
    Observer o{};
    o.rect = std::move(callback);
    return addObserver(Key::Frame, std::move(observer), std::move(o));
}

void ScrollView::removeObserver(ObserverId id) {
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

void ScrollView::notify(Key key) {
    auto keep = shared_from_this();
    std::erase_if(observers_, [](const Observer& o) { return o.hasOwner && o.owner.expired(); });
    // Observers may add or remove observers, or change the value again: each gets the value of the
    // moment it is called, and one removed meanwhile is not called.
    std::vector<ObserverId> ids;
    for (const auto& o : observers_)
        if (o.key == key) ids.push_back(o.id);
    for (ObserverId id : ids) {
        auto it = std::find_if(observers_.begin(), observers_.end(),
                               [id](const Observer& o) { return o.id == id; });
        if (it == observers_.end()) continue;
        std::shared_ptr<void> alive = it->owner.lock();
        if (it->hasOwner && !alive) continue;
        switch (key) {
            case Key::ContentOffset: {
                auto callback = it->point;
                callback(contentOffset());
                break;
            }
            case Key::ContentSize: {
                auto callback = it->size;
                callback(contentSize_);
                break;
            }
            case Key::Frame: {
                auto callback = it->rect;
                callback(frame());
                break;
            }
        }
    }
}

// Dragging.

void ScrollView::touchDown() {
    tracking_ = true;
    // A finger on moving content stops it where it is.
    touchStoppedScrolling_ = isDecelerating();
    if (motion_ != Motion::None) stopMotion();
}

void ScrollView::touchUp() {
    tracking_ = false;
    touchStoppedScrolling_ = false;
    // Content stopped out of range by a finger that did not drag goes back.
    if (!dragging_ && motion_ == Motion::None && clampedOffset(contentOffset()) != contentOffset())
        startMotion(Motion::Decelerating);
}

bool ScrollView::canScrollInDirection(Point movement) const {
    return std::fabs(movement.x) > std::fabs(movement.y) ? canScrollHorizontally() : canScrollVertically();
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    switch (pan.state()) {
        case GestureRecognizerState::Began: {
            auto keep = shared_from_this();
            stopMotion();
            dragging_ = true;
            dragStartOffset_ = contentOffset();
            pan.setTranslation({0, 0}, nullptr);
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            break;
        }
        case GestureRecognizerState::Changed: {
            if (!dragging_) return;
            Point t = pan.translationInView(nullptr);
            Point minimum = minimumOffset(), maximum = maximumOffset();
            Size size = bounds().size;
            Point offset = contentOffset();
            if (canScrollHorizontally())
                offset.x = rubberBanded(dragStartOffset_.x - t.x, minimum.x, maximum.x, size.width);
            if (canScrollVertically())
                offset.y = rubberBanded(dragStartOffset_.y - t.y, minimum.y, maximum.y, size.height);
            applyContentOffset(offset);
            break;
        }
        case GestureRecognizerState::Ended: {
            if (!dragging_) return;
            Point v = pan.velocityInView(nullptr);
            endDragging({canScrollHorizontally() ? -v.x : 0, canScrollVertically() ? -v.y : 0});
            break;
        }
        case GestureRecognizerState::Cancelled:
            if (dragging_) endDragging({0, 0});
            break;
        default:
            break;
    }
}

void ScrollView::endDragging(Point velocity) {
    auto keep = shared_from_this();
    dragging_ = false;
    Point offset = contentOffset();
    x_ = {offset.x, velocity.x, 0, false, std::nullopt};
    y_ = {offset.y, velocity.y, 0, false, std::nullopt};
    if (pagingEnabled_) {
        Size page = bounds().size;
        Point minimum = minimumOffset(), maximum = maximumOffset();
        auto pageTarget = [&](float position, float start, float speed, float pageSize, float lo, float hi) {
            if (pageSize <= 0) return std::clamp(position, lo, hi);
            float p = position / pageSize;
            float startPage = std::round(start / pageSize);
            float target = speed > kPageFlickSpeed    ? std::floor(p) + 1
                           : speed < -kPageFlickSpeed ? std::ceil(p) - 1
                                                      : std::round(p);
            target = std::clamp(target, startPage - 1, startPage + 1);
            return std::clamp(target * pageSize, lo, hi);
        };
        x_.target = pageTarget(offset.x, dragStartOffset_.x, velocity.x, page.width, minimum.x, maximum.x);
        y_.target = pageTarget(offset.y, dragStartOffset_.y, velocity.y, page.height, minimum.y, maximum.y);
        if (Point{x_.target, y_.target} == offset) return;
        // Never so fast towards the page that the spring would carry the content past it.
        auto limit = [](Axis& a) {
            float distance = a.target - a.position;
            float most = std::fabs(distance) * kSpringOmega;
            if (distance * a.velocity <= 0)
                a.velocity = 0;
            else
                a.velocity = std::copysign(std::min(std::fabs(a.velocity), most), distance);
        };
        limit(x_);
        limit(y_);
        startMotion(Motion::Snapping);
        return;
    }
    bool outOfRange = clampedOffset(offset) != offset;
    bool moving = std::fabs(velocity.x) > kRestingSpeed || std::fabs(velocity.y) > kRestingSpeed;
    if (outOfRange || moving) startMotion(Motion::Decelerating);
}

// Motion on the clock.

void ScrollView::startMotion(Motion motion) {
    motion_ = motion;
    lastFrameTime_ = Clock::current().now();
    if (frameTimer_ && frameTimer_->isValid()) return;
    frameTimer_ = RunLoop::main().scheduleTimer(kFrameInterval, true, self<ScrollView>(), &ScrollView::step);
}

void ScrollView::stopMotion() {
    motion_ = Motion::None;
    if (frameTimer_) frameTimer_->invalidate();
    frameTimer_.reset();
}

void ScrollView::step() {
    auto keep = shared_from_this();
    double now = Clock::current().now();
    if (motion_ == Motion::Animating) {
        double t = (now - animationBegin_) / ScrollAnimationDuration;
        if (t >= 1) {
            applyContentOffset(animationTo_);
            if (motion_ == Motion::Animating) stopMotion();
            return;
        }
        float p = animationCurveValue(AnimationCurve::EaseInOut, float(t));
        applyContentOffset({animationFrom_.x + (animationTo_.x - animationFrom_.x) * p,
                            animationFrom_.y + (animationTo_.y - animationFrom_.y) * p});
        return;
    }
    if (motion_ == Motion::None) return;

    float elapsed = float(now - lastFrameTime_);
    lastFrameTime_ = now;
    // The range as it is now: an inset changed meanwhile (a refresh header loading) moves the target.
    Point minimum = minimumOffset(), maximum = maximumOffset();
    while (elapsed > 0 && !(x_.done && y_.done)) {
        float dt = std::min(elapsed, kMaxStep);
        elapsed -= dt;
        stepAxis(x_, minimum.x, maximum.x, dt);
        stepAxis(y_, minimum.y, maximum.y, dt);
    }
    applyContentOffset({x_.position, y_.position});
    // Unless code took over while it heard of the offset, the motion may have come to rest.
    if (!(x_.done && y_.done) || !isDecelerating()) return;
    stopMotion();
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::stepAxis(Axis& a, float minimum, float maximum, float dt) const {
    if (a.done) return;
    bool snapping = motion_ == Motion::Snapping;
    float target = snapping ? a.target : std::clamp(a.position, minimum, maximum);
    if (!snapping && a.returningTo && a.position == target) {
        // Back in range. When the range grew past the content instead (a next page under a list pulled
        // up past its end), the speed the spring gave it heads for an end that is no longer there: it
        // rests where it is. Content that still flies outwards goes on.
        bool endMoved = *a.returningTo != minimum && *a.returningTo != maximum;
        bool heading = (*a.returningTo - a.position) * a.velocity > 0;
        a.returningTo.reset();
        if (endMoved && heading) {
            a.velocity = 0;
            a.done = true;
            return;
        }
    }
    if (snapping || a.position != target) {
        if (!snapping) a.returningTo = target;
        // The spring: back into range, or onto the page.
        float acceleration =
            -kSpringOmega * kSpringOmega * (a.position - target) - 2 * kSpringOmega * a.velocity;
        a.velocity += acceleration * dt;
        a.position += a.velocity * dt;
        if (std::fabs(a.position - target) < kSettleDistance && std::fabs(a.velocity) < kSettleSpeed) {
            a.position = target;
            a.velocity = 0;
            a.done = true;
        }
        return;
    }
    // Free deceleration: the rate is the share of speed kept per millisecond.
    a.velocity *= std::pow(decelerationRate_, dt * 1000);
    a.position += a.velocity * dt;
    if (std::fabs(a.velocity) < kRestingSpeed) {
        a.velocity = 0;
        if (a.position >= minimum && a.position <= maximum) a.done = true;
    }
}

}  // namespace kit
