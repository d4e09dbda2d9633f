#pragma once

#include "kit/base/Color.h"
#include "kit/base/Geometry.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/Layer.h"
#include "kit/ui/Responder.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class AnimationGroup;
class GestureRecognizer;
class ViewController;
class Window;

// How a view draws content (an image) that does not have its size.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

// Which parts of a view's frame follow a change of its superview's size, combined with |.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1u << 0,
    AutoresizingFlexibleWidth = 1u << 1,
    AutoresizingFlexibleRightMargin = 1u << 2,
    AutoresizingFlexibleTopMargin = 1u << 3,
    AutoresizingFlexibleHeight = 1u << 4,
    AutoresizingFlexibleBottomMargin = 1u << 5,
};

constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b) {
    return AutoresizingMask(unsigned(a) | unsigned(b));
}

// A rectangle of the screen in a tree of views. Frames are in the superview's coordinates, bounds in
// the view's own (the bounds' origin is what a scroll view scrolls). Every visual property is plain
// state for the painter; the animated ones also have a presentation value computed from the clock.
// Main thread only. Make views with kit::make<T>(...): a view must be owned by a shared_ptr.
class View : public Responder {
  public:
    View();
    explicit View(Rect frame);
    ~View() override;

    // Geometry (model values: what was last set, also while an animation shows it moving).
    // Subclasses that watch their geometry override the setters and call these.
    Rect frame() const { return {origin_, bounds_.size}; }
    virtual void setFrame(Rect frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(Rect bounds);
    Point center() const { return {origin_.x + bounds_.size.width / 2, origin_.y + bounds_.size.height / 2}; }
    virtual void setCenter(Point center);

    // What is on screen now: the model values, or where a running animation has brought them.
    Rect presentationFrame() const;
    Rect presentationBounds() const;
    Point presentationCenter() const;
    float presentationAlpha() const;
    Color presentationBackgroundColor() const;

    // Converting between coordinate systems; a null view means the window (the root of the tree).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(Rect rect, const View* view) const;
    Rect convertRectFromView(Rect rect, const View* view) const;

    // The tree. A view shows while it has a superview (up to a visible window).
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds view on top of the other subviews, taking it from its old superview first.
    void addSubview(std::shared_ptr<View> view);
    void insertSubviewAtIndex(std::shared_ptr<View> view, std::size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    bool isDescendantOfView(const View* view) const;
    // The window at the root of the tree; none while the view is not in one.
    std::shared_ptr<Window> window() const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    // The class's own name without namespace ("View", "Label", "KWPullToRefreshView"), for the view dump.
    virtual std::string className() const;
    // Called before the view moves to newSuperview (null: it leaves its superview).
    virtual void willMoveToSuperview(View* newSuperview);

    // State.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // Layout. A view whose size changed, that was just added, or that asked with setNeedsLayout is laid
    // out at the end of the current run-loop turn (before drawing and before the next turn's delayed
    // calls), parents before children, while it is in a window.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays the view and its descendants out now when they need it.
    void layoutIfNeeded();
    // Places the subviews; the default does nothing. Called by the layout pass only.
    virtual void layoutSubviews();
    // Runs the layout pass now for every view in a window that needs one.
    static void layoutPendingViews();

    // Gesture recognisers see the touches of this view and its subviews.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Hit testing: the deepest visible, interactive view under point (in this view's coordinates).
    // Hidden views, views with alpha below 0.01, views with user interaction off and views moving in
    // an animation that does not allow interaction are skipped with their subviews.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;

    // Animations. Inside changes, setting frame, bounds, center, alpha or background colour (and the
    // animated properties of subclasses) records an animation and sets the model value at once. The
    // completion runs with finished = true once delay and duration have passed (also when nothing
    // changed), or with false on the next turn after the animation was ended early; never inside
    // animate itself.
    using Completion = std::function<void(bool finished)>;
    static void animate(double duration, const std::function<void()>& changes, Completion completion = {});
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                        Completion completion = {});
    // A transition of container without a visual effect: changes and completion run as in animate.
    static void transition(const std::shared_ptr<View>& container, double duration, unsigned options,
                           const std::function<void()>& changes, Completion completion = {});
    // Whether an animation of this view has not ended yet.
    bool hasRunningAnimations() const;

    std::shared_ptr<Responder> nextResponder() const override;
    // The controller whose root view this is; none for other views.
    std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }

  protected:
    // For subclasses with animated properties of their own (a scroll view's content inset): call
    // willChangeAnimated before changing the property, with its model value before the change, and
    // read what is on screen with presentationOf.
    using AnimatedValue = std::array<float, 4>;
    void willChangeAnimated(std::string_view key, const AnimatedValue& modelBefore);
    AnimatedValue presentationOf(std::string_view key, const AnimatedValue& model) const;

  private:
    friend class AnimationGroup;
    friend class Layer;
    friend class ViewController;

    struct RunningAnimation {
        AnimatedValue from{};
        double begin = 0;
        double duration = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        // Weak: the run loop keeps the group until it ends. A completion that holds the view's owner
        // would otherwise keep the owner, its views and the group alive for good once the loop lets go.
        std::weak_ptr<AnimationGroup> group;
    };

    void setOrigin(Point origin);
    void setBoundsSize(Size size);
    void resizeSubviews(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);
    void detachFrom(View& superview);
    void enqueueLayout();
    void removeAnimations();
    void endAnimation(std::string_view key, const AnimationGroup& group);
    bool blocksInteractionWhileAnimating() const;
    Point pointToRoot(Point point) const;
    Point pointFromRoot(Point point) const;

    Point origin_;
    Rect bounds_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<ViewController> viewController_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::map<std::string, RunningAnimation, std::less<>> animations_;
    Layer layer_{*this};
    Color backgroundColor_ = Color::clear();
    float alpha_ = 1;
    int tag_ = 0;
    unsigned autoresizingMask_ = AutoresizingNone;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool hidden_ = false;
    bool opaque_ = true;
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool layoutQueued_ = false;
};

}  // namespace kit
