#pragma once

#include "kit/base/Geometry.h"
#include "kit/base/MethodCall.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace kit {

class PanGestureRecognizer;
class ScrollViewDelegate;
class ScrollViewPanGestureRecognizer;
class Timer;

// A view whose bounds' origin (the content offset) moves over a larger content area. The finger drags
// the content (with rubber-banding past the edges); released, the content decelerates on the kit clock,
// or snaps to a page of the bounds' size when paging, and bounces back into range; content on its way
// back that the range grows past (a next page under a list) rests where it is. Code can move the offset
// at once or in a 0.3 s animation, which a plain set cuts short.
//
// The offset's range is from -inset.top (left) to content height + inset.bottom - bounds height (width),
// never below the start. Setting the content inset while the content rests puts the offset back into
// that range (animated inside a view animation, so that an attached header slides away).
class ScrollView : public View {
  public:
    static constexpr float DecelerationRateNormal = 0.998f;
    static constexpr float DecelerationRateFast = 0.99f;
    static constexpr double ScrollAnimationDuration = 0.3;

    using ObserverId = std::uint64_t;

    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Animated: over ScrollAnimationDuration, with scrollViewDidScroll at every frame. Plain: at once,
    // ending any animated scroll or deceleration first.
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return contentInset_; }
    // Settable inside a view animation; the presentation value follows the animation.
    void setContentInset(EdgeInsets inset);
    EdgeInsets presentationContentInset() const;
    // Moves the offset as little as needed for rect (in content coordinates) to show.
    void scrollRectToVisible(Rect rect, bool animated);
    // The range the content offset rests in: from the top-left inset to the content's far end.
    Point minimumOffset() const;
    Point maximumOffset() const;
    // Tells the frame observers, also of changes made by autoresizing.
    void setFrame(Rect frame) override;

    // The finger moves the content.
    bool isDragging() const { return dragging_; }
    // The content moves on after the finger lifted (deceleration, bounce or page snap).
    bool isDecelerating() const { return motion_ == Motion::Decelerating || motion_ == Motion::Snapping; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(float rate) { decelerationRate_ = rate; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }

    // Zooming of the delegate's view for zooming. A maximum below the minimum wins: every scale is then
    // the maximum (a page that allows at most 1/screen scale and at least 1 shows its picture at
    // 1/screen scale). The zooming view keeps its frame and is drawn scaled from its top-left corner.
    float minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(float scale) { minimumZoomScale_ = scale; }
    float maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(float scale) { maximumZoomScale_ = scale; }
    float zoomScale() const { return zoomScale_; }
    // Clamped to the limits; a change scales the content size to the zooming view's size.
    void setZoomScale(float scale);
    // The delegate's view for zooming; none when the scroll view does not zoom.
    std::shared_ptr<View> zoomingView() const;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const;

    // Observers, called with the new value after every change while observer lives, which is kept
    // alive for the call (an empty observer: until removed). They may change the scroll view.
    ObserverId addContentOffsetObserver(std::weak_ptr<void> observer, std::function<void(Point)> callback);
    ObserverId addContentSizeObserver(std::weak_ptr<void> observer, std::function<void(Size)> callback);
    ObserverId addFrameObserver(std::weak_ptr<void> observer, std::function<void(Rect)> callback);
    // observer->method(value) or observer->method(), observer kept alive for the call:
    //     scrollView->addContentOffsetObserver(self<Header>(), &Header::offsetChanged);
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> ObserverId
    addContentOffsetObserver(const std::shared_ptr<T>& observer, M method) {
        return addContentOffsetObserver(std::weak_ptr<void>(observer),
                                        methodCall<Point>(observer.get(), method));
    }
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> ObserverId
    addContentSizeObserver(const std::shared_ptr<T>& observer, M method) {
        return addContentSizeObserver(std::weak_ptr<void>(observer),
                                      methodCall<Size>(observer.get(), method));
    }
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> ObserverId
    addFrameObserver(const std::shared_ptr<T>& observer, M method) {
        return addFrameObserver(std::weak_ptr<void>(observer), methodCall<Rect>(observer.get(), method));
    }
    void removeObserver(ObserverId id);

    // Slots for the views that other components attach above and below the content (held weakly: the
    // scroll view's subview list owns them).
    std::shared_ptr<View> attachedHeaderView() const { return attachedHeader_.lock(); }
    void setAttachedHeaderView(std::weak_ptr<View> view) { attachedHeader_ = std::move(view); }
    std::shared_ptr<View> attachedFooterView() const { return attachedFooter_.lock(); }
    void setAttachedFooterView(std::weak_ptr<View> view) { attachedFooter_ = std::move(view); }

  protected:
    // After every change of the content offset, before the delegate and the observers hear of it.
    virtual void contentOffsetDidChange() {}
    // The content area that shows now or while a running view animation moves the offset: the bounds
    // together with what is on screen (the animation's start), for tiling cells.
    Rect tilingRect() const;
    // The finger now down came down on moving content and stopped it: it is no tap on a cell.
    bool touchStoppedScrolling() const { return touchStoppedScrolling_; }

  private:
    friend class ScrollViewPanGestureRecognizer;

    // Attaches the pan: no subclass can leave it out.
    void prepare() final;

    enum class Motion { None, Animating, Decelerating, Snapping };
    enum class Key { ContentOffset, ContentSize, Frame };

    struct Axis {
        float position = 0;
        float velocity = 0;
        float target = 0;  // when snapping
        bool done = true;
        // The end the spring pulls the content back to, while it does.
        std::optional<float> returningTo;
    };

    struct Observer {
        ObserverId id;
        Key key;
        std::weak_ptr<void> owner;
        bool hasOwner;
        std::function<void(Point)> point;
        std::function<void(Size)> size;
        std::function<void(Rect)> rect;
    };

    ObserverId addObserver(Key key, std::weak_ptr<void> owner, Observer observer);
    void notify(Key key);

    // The offset set by the scroll view itself (dragging, motion), not ending the motion.
    void applyContentOffset(Point offset);
    Point clampedOffset(Point offset) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    // Touches, from the pan recogniser.
    void touchDown();
    void touchUp();
    bool canScrollInDirection(Point movement) const;
    void handlePan(PanGestureRecognizer& pan);
    void endDragging(Point velocity);

    void startMotion(Motion motion);
    void stopMotion();
    void step();
    void stepAxis(Axis& axis, float minimum, float maximum, float dt) const;

    Size contentSize_;
    EdgeInsets contentInset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<ScrollViewPanGestureRecognizer> pan_;
    std::weak_ptr<View> attachedHeader_;
    std::weak_ptr<View> attachedFooter_;
    std::vector<Observer> observers_;
    ObserverId nextObserverId_ = 1;

    bool dragging_ = false;
    bool tracking_ = false;
    bool touchStoppedScrolling_ = false;
    Point dragStartOffset_;
    Motion motion_ = Motion::None;
    std::shared_ptr<Timer> frameTimer_;
    double lastFrameTime_ = 0;
    Axis x_, y_;
    // Animated scroll.
    Point animationFrom_, animationTo_;
    double animationBegin_ = 0;

    bool pagingEnabled_ = false;
    float decelerationRate_ = DecelerationRateNormal;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    float minimumZoomScale_ = 1;
    float maximumZoomScale_ = 1;
    float zoomScale_ = 1;
};

}  // namespace kit
