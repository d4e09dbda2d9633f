/*
 * Flattens a tree of views into the drawing steps of one frame. visit handles one view and reaches
 * its children through visitSubviews, so a parent's background comes before them and its border
 * after them; drawContent and drawOverlay add what the view's class shows below and above its
 * subviews. Steps gather in items_, their bounds cut to the innermost rect of clips_, while zoom_
 * carries the scale of the zooming views around the current one. Each push is closed by pop with
 * the index noted before it, innermost first. finish moves the result out, so a recorder serves
 * one recording.
 */
#include "kit/render/DisplayListRecorder.h"

#include "kit/graphics/Image.h"
#include "kit/render/ImageLayout.h"
#include "kit/runtime/Clock.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// An activity indicator turns one of its twelve spokes on per step, a full turn a second.
constexpr double kSpinnerStepsPerSecond = 12;
// Also the gap between the bar and the view's edge, and the gap left free at either end of its
// track.
constexpr float kIndicatorWidth = 2.5f;
// Holds while the offset is in range; pulled past an end, the bar may shrink further, to twice its
// width.
constexpr float kIndicatorMinimumLength = 7;
constexpr float kSeparatorHeight = 0.5f;
// Text fields: the text's distance from a rounded border, and the caret.
constexpr float kFieldPadding = 7;
constexpr float kCaretWidth = 2;
// Text views keep their text this far from the edges.
constexpr EdgeInsets kTextViewPadding{8, 5, 8, 5};
const Color kTint = Color::fromRGB(0, 122, 255);

// Rects that are apart or only touch give the default Rect, which callers test with isEmpty.
Rect intersect(const Rect& a, const Rect& b) {
    float left = std::max(a.minX(), b.minX()), top = std::max(a.minY(), b.minY());
    float right = std::min(a.maxX(), b.maxX()), bottom = std::min(a.maxY(), b.maxY());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

bool isFinite(const Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// Alignment, line count, line break and vertical placement keep TextStyle's defaults; callers set
// those that differ.
TextStyle styleOf(const Font& font, Color color) {
    TextStyle style;
    style.family = font.familyName();
    style.size = font.pointSize();
    style.bold = font.isBold();
    style.italic = font.isItalic();
    style.color = color;
    return style;
}

// The label must have a font. Text stays vertically centred, since vertical is left at its
// default.
TextStyle styleOf(const Label& label) {
    TextStyle style = styleOf(*label.font(), label.textColor());
    style.alignment = label.textAlignment();
    style.lines = label.numberOfLines();
    style.lineBreak = label.lineBreakMode();
    return style;
}

// Blue is blue only on devices before seven; anything else gets the light grey. The None style is
// filtered out by visitSubviews.
Color selectionColor(TableViewCellSelectionStyle style) {
    bool blue = style == TableViewCellSelectionStyle::Blue && !Device::currentDevice().fromSeven();
    return blue ? Color::fromRGB(4, 128, 236) : Color::fromWhite(0.85f);
}

// Where a scroll indicator stands along one axis: start and length within the visible length.
std::pair<float, float> indicatorSpan(float offset, float visible, float content, float insetLow,
                                      float insetHigh) {
    // For 100 points visible of 400, no insets and offset 150: the track is 95, the length 95 *
    // 100 / 400 = 23.75, progress 150 / 300 = 0.5, and the start 2.5 + 0.5 * 71.25 = 38.125.
    float track = visible - 2 * kIndicatorWidth;
    float total = content + insetLow + insetHigh;
    float length = std::max(kIndicatorMinimumLength, track * visible / total);
    float range = total - visible;
    // Insets count as scrollable space, so progress is 0 at offset -insetLow and 1 at the far end.
    // Outside that range it goes below 0 or above 1, which the branches below turn into a shorter
    // bar.
    float progress = range > 0 ? (offset + insetLow) / range : 0;
    float start = kIndicatorWidth + progress * (track - length);
    // Pulled past an end, the indicator shortens against that end.
    if (start < kIndicatorWidth) {
        // With the numbers above and offset -30, the start would be -4.625, so the length drops by
        // 7.125 to 16.625 and the bar stands at 2.5.
        length = std::max(kIndicatorWidth * 2, length - (kIndicatorWidth - start));
        start = kIndicatorWidth;
    } else if (start + length > kIndicatorWidth + track) {
        // The length must be worked out from the old start before start is replaced. The new start
        // moves only when the minimum length applies; otherwise it comes out the same.
        length = std::max(kIndicatorWidth * 2, kIndicatorWidth + track - start);
        start = kIndicatorWidth + track - length;
    }
    return {start, length};
}

}  // namespace

// The first clip is the whole recorded area. Only closing a PushClip removes an entry, so
// clips_.back() stays valid throughout.
DisplayListRecorder::DisplayListRecorder(Rect clip, double now) : clips_{clip}, now_(now) {}

DisplayList DisplayListRecorder::recordScreen() {
    // The clock is read once, so all activity indicators of a frame are drawn for the same moment.
    DisplayListRecorder recorder(Screen::mainScreen().bounds(), Clock::current().now());
    for (const auto& window : Window::windows()) recorder.visit(*window, window->presentationFrame().origin);
    // What lies wholly behind an opaque full-screen view is neither drawn nor a change to draw.
    return recorder.finish().visibleIn(Screen::mainScreen().bounds());
}

// The view's own top-left corner becomes the origin, wherever its frame lies. Hidden state and
// alpha still count: a hidden view gives an empty list.
DisplayList DisplayListRecorder::recordView(const View& view) {
    DisplayListRecorder recorder({{0, 0}, view.presentationBounds().size}, Clock::current().now());
    recorder.visit(view, {0, 0});
    return recorder.finish();
}

DisplayList DisplayListRecorder::finish() {
    return DisplayList(std::move(items_), nextChange_);
}

// rect stays uncut so that the item draws in its true shape; only bounds is cut to the clip. An
// item with nothing left is dropped, which lets pop find out whether a push holds anything
// visible.
void DisplayListRecorder::add(DisplayItem item, const Rect& extent) {
    item.bounds = intersect(extent, clips_.back());
    if (item.bounds.isEmpty()) return;
    items_.push_back(std::move(item));
}

void DisplayListRecorder::fill(const Rect& rect, Color color, float radius) {
    if (color.a <= 0) return;
    DisplayItem item;
    item.kind = DisplayItem::Kind::Fill;
    item.rect = rect;
    item.color = color;
    item.radius = radius;
    add(std::move(item), rect);
}

void DisplayListRecorder::image(const std::shared_ptr<const Image>& picture, const Rect& rect,
                                ContentMode mode) {
    if (!picture || rect.isEmpty()) return;
    DisplayItem item;
    item.kind = DisplayItem::Kind::Image;
    item.rect = rect;
    item.image = picture;
    item.mode = mode;
    // The extent is where the picture lands, which need not be rect: placeImage decides it by size
    // and mode. A stretchable picture in ScaleToFill takes up rect itself.
    Rect extent = picture->isStretchable() && mode == ContentMode::ScaleToFill
                      ? rect
                      : placeImage(picture->size(), rect, mode);
    add(std::move(item), extent);
}

// Goes around add, because a push has no extent until its content is known and must be in the list
// for pop to find by index, even if it ends up empty.
void DisplayListRecorder::push(DisplayItem item) {
    item.bounds = {};
    items_.push_back(std::move(item));
    // Cut by the enclosing clip, so nested clips can only shrink the area.
    if (items_.back().kind == DisplayItem::Kind::PushClip)
        clips_.push_back(intersect(items_.back().rect, clips_.back()));
}

// Closes the push at pushIndex: its extent is what it holds. An empty push goes away; a group of one
// item becomes that item drawn at the group's opacity.
void DisplayListRecorder::pop(std::size_t pushIndex) {
    DisplayItem& pushed = items_[pushIndex];
    if (pushed.kind == DisplayItem::Kind::PushClip) clips_.pop_back();
    Rect extent;
    // Inner pushes are closed already and carry their own extent; Pop items have empty bounds and
    // add nothing to the union.
    for (std::size_t i = pushIndex + 1; i < items_.size(); ++i) extent = unite(extent, items_[i].bounds);
    std::size_t inside = items_.size() - pushIndex - 1;
    // Nothing follows the push, so the last item is the push itself.
    if (inside == 0) {
        items_.pop_back();
        return;
    }
    // An inner push that was kept has its content and a Pop beside it, so a single item is a plain
    // drawing step. A group at 0.5 around a fill with alpha 0.8 becomes one fill with alpha 0.4.
    if (pushed.kind == DisplayItem::Kind::PushGroup && inside == 1) {
        // Copied because the resize below destroys the push that pushed refers to.
        float opacity = pushed.opacity;
        DisplayItem only = std::move(items_.back());
        items_.resize(pushIndex);
        // Opacity goes where the kind keeps it: pictures have their own, texts carry it in the
        // style's color, the others in color.
        if (only.kind == DisplayItem::Kind::Image)
            only.opacity *= opacity;
        else if (only.kind == DisplayItem::Kind::Text)
            only.style.color.a *= opacity;
        else
            only.color.a *= opacity;
        items_.push_back(std::move(only));
        return;
    }
    // Must come before the push_back below, which may move the items elsewhere and leave pushed
    // dangling.
    pushed.bounds = extent;
    DisplayItem end;
    end.kind = DisplayItem::Kind::Pop;
    items_.push_back(std::move(end));
}

// origin is the view's top-left corner on the recorded surface, with the zoom of the views around
// it already applied.
void DisplayListRecorder::visit(const View& view, Point origin) {
    if (view.isHidden()) return;
    float alpha = view.presentationAlpha();
    // Written as a negation so that a NaN alpha is left out too.
    if (!(alpha >= 0.01f)) return;
    Rect bounds = view.presentationBounds();
    Rect rect{origin, {bounds.width() * zoom_, bounds.height() * zoom_}};
    // Geometry gone wrong (a division by zero somewhere) shows nothing rather than upsetting the drawing.
    if (!isFinite(rect) || !isFinite(bounds)) return;
    float radius = std::isfinite(view.layer().cornerRadius()) ? view.layer().cornerRadius() : 0;

    // Noted before the push, because pop needs the index at which the push will stand.
    std::size_t group = items_.size();
    if (alpha < 1) {
        DisplayItem item;
        item.kind = DisplayItem::Kind::PushGroup;
        item.opacity = alpha;
        push(std::move(item));
    }
    // Drawn ahead of the clip, with the same radius. A clipping view with nothing visible inside
    // then leaves just this fill, as pop removes the empty clip.
    fill(rect, view.presentationBackgroundColor(), radius);

    bool clips = view.clipsToBounds();
    std::size_t clip = items_.size();
    if (clips) {
        DisplayItem item;
        item.kind = DisplayItem::Kind::PushClip;
        item.rect = rect;
        item.radius = radius;
        push(std::move(item));
    }
    // An empty clip lets nothing show, so the whole subtree is skipped. The pop below still has to
    // run, to take the push and its clip off again.
    if (!clips || !clips_.back().isEmpty()) {
        drawContent(view, rect);
        // The bounds origin is the scroll offset: with the view at y 100, bounds at y 40 and zoom
        // 1, a subview at y 50 lands at 110. The overlay gets rect instead and so does not scroll.
        visitSubviews(view, {origin.x - bounds.x() * zoom_, origin.y - bounds.y() * zoom_});
        drawOverlay(view, rect);
    }
    if (clips) pop(clip);

    // The border comes after the clip is closed, so it lies over the subviews and is not cut by
    // the clip, yet inside the group, so it fades with the view.
    float border = view.layer().borderWidth();
    if (border > 0 && std::isfinite(border) && view.layer().borderColor().a > 0) {
        DisplayItem item;
        item.kind = DisplayItem::Kind::Border;
        item.rect = rect;
        item.width = border;
        item.color = view.layer().borderColor();
        item.radius = radius;
        add(std::move(item), rect);
    }
    if (alpha < 1) pop(group);
}

// contentOrigin is where the point (0, 0) of the view's content falls on the recorded surface.
void DisplayListRecorder::visitSubviews(const View& view, Point contentOrigin) {
    const auto* table = dynamic_cast<const TableView*>(&view);
    const auto* cell = dynamic_cast<const TableViewCell*>(&view);
    // A table row's selection shows over its background view and under its content.
    bool selectionPending = cell && (cell->isSelected() || cell->isHighlighted()) &&
                            cell->selectionStyle() != TableViewCellSelectionStyle::None;
    // Runs once, before the first subview that is not the background view. This relies on the
    // background view coming first among the subviews.
    auto drawSelection = [&] {
        selectionPending = false;
        Rect bounds = cell->presentationBounds();
        fill({contentOrigin.x + bounds.x(), contentOrigin.y + bounds.y(), bounds.width(), bounds.height()},
             selectionColor(cell->selectionStyle()));
    };
    const auto* scroll = dynamic_cast<const ScrollView*>(&view);
    std::shared_ptr<View> zooming = scroll ? scroll->zoomingView() : nullptr;
    for (const auto& subview : view.subviews()) {
        if (selectionPending && subview != cell->backgroundView()) drawSelection();
        Point frameOrigin = subview->presentationFrame().origin;
        Point origin{contentOrigin.x + frameOrigin.x * zoom_, contentOrigin.y + frameOrigin.y * zoom_};
        float outerZoom = zoom_;
        // The zoom covers this subview's size and all below it, but not its own position, computed
        // above with the outer zoom. A null zooming matches no subview.
        if (subview == zooming) zoom_ *= scroll->zoomScale();
        visit(*subview, origin);
        // Restored from the saved value, so that the siblings that follow are placed at the outer
        // zoom again.
        zoom_ = outerZoom;
        // Recorded after the row and so on top of it, within its last half point: a row at y 44
        // and 44 high gets its line from 87.5 to 88.
        if (table && table->separatorStyle() == TableViewCellSeparatorStyle::SingleLine &&
            !subview->isHidden() && dynamic_cast<const TableViewCell*>(subview.get())) {
            Size size = subview->presentationBounds().size;
            EdgeInsets inset = table->separatorInset();
            fill({origin.x + inset.left, origin.y + size.height - kSeparatorHeight,
                  size.width - inset.left - inset.right, kSeparatorHeight},
                 table->separatorColor());
        }
    }
    // Reached with the flag still set when the cell has no subviews but its background view, or
    // none at all.
    if (selectionPending) drawSelection();
}

// The first matching class wins, so a class derived from another one here must be tested before
// it. Views that match nothing show only background, border and subviews.
void DisplayListRecorder::drawContent(const View& view, const Rect& rect) {
    if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        const auto& picture = imageView->currentImage();
        if (zoom_ != 1 && picture && !picture->isStretchable()) {
            // Placed as in the view's own size, then scaled from its top-left corner.
            Rect own{rect.origin, {rect.width() / zoom_, rect.height() / zoom_}};
            // With zoom 2, a picture placed 20 points in and 60 wide ends up 40 in and 120 wide.
            // That rect is final, hence ScaleToFill, which keeps the mode from being applied
            // twice.
            Rect placed = placeImage(picture->size(), own, view.contentMode());
            image(picture,
                  {rect.x() + (placed.x() - rect.x()) * zoom_, rect.y() + (placed.y() - rect.y()) * zoom_,
                   placed.width() * zoom_, placed.height() * zoom_},
                  ContentMode::ScaleToFill);
        } else {
            image(picture, rect, view.contentMode());
        }
    } else if (const auto* label = dynamic_cast<const Label*>(&view)) {
        text(label->text(), styleOf(*label), rect);
    } else if (const auto* field = dynamic_cast<const TextField*>(&view)) {
        drawTextField(*field, rect);
    } else if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
        // The text lies on the content, which scrolls.
        Point offset = textView->presentationBounds().origin;
        // At least the content's height, so that text below the visible part is set as well. With
        // the view at y 100, offset 30 and content 500 high, the text rect starts at 70 + 8 and is
        // 500 - 16 = 484 high.
        float height = std::max(rect.height(), textView->contentSize().height);
        TextStyle style = styleOf(*textView->font(), textView->textColor());
        style.lines = 0;
        style.lineBreak = LineBreakMode::WordWrap;
        style.vertical = ContentVerticalAlignment::Top;
        text(textView->text(), style,
             Rect{rect.x() - offset.x, rect.y() - offset.y, rect.width(), height}.insetBy(kTextViewPadding));
    } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
        image(button->currentBackgroundImage(), rect, ContentMode::ScaleToFill);
    } else if (const auto* spinner = dynamic_cast<const ActivityIndicatorView*>(&view)) {
        bool large = spinner->activityIndicatorViewStyle() == ActivityIndicatorViewStyle::WhiteLarge;
        float side = large ? 37 : 20;
        DisplayItem item;
        item.kind = DisplayItem::Kind::Spinner;
        item.rect = {rect.midX() - side / 2, rect.midY() - side / 2, side, side};
        bool gray = spinner->activityIndicatorViewStyle() == ActivityIndicatorViewStyle::Gray;
        // An explicit color wins; without one, the Gray style is gray and the others white.
        item.color = spinner->color().value_or(gray ? Color::gray() : Color::white());
        if (spinner->isAnimating()) {
            // Started at 10 and drawn at 10.3, an indicator has done floor(0.3 * 12) = 3 steps,
            // and its next one is due at 10 + 4 / 12. A start later than now counts as no steps.
            double steps =
                std::floor(std::max(0.0, now_ - spinner->animationStartTime()) * kSpinnerStepsPerSecond);
            // Reduced to one turn while still a double, so a long run does not overflow the int.
            item.phase = int(std::fmod(steps, kSpinnerStepsPerSecond));
            double next = spinner->animationStartTime() + (steps + 1) / kSpinnerStepsPerSecond;
            // The earliest step among all indicators is kept, since that is when the list first
            // differs.
            if (!nextChange_ || next < *nextChange_) nextChange_ = next;
        }
        // A copy, so that the extent is not read out of an item already moved from.
        Rect extent = item.rect;
        add(std::move(item), extent);
    } else if (const auto* toolbar = dynamic_cast<const Toolbar*>(&view)) {
        bool black = toolbar->barStyle() != BarStyle::Default;
        Color color = barBackgroundColor(toolbar->barStyle(), toolbar->tintColor(), toolbar->barTintColor());
        // Multiplied in, so a bar color that is already see-through becomes more so.
        if (toolbar->isTranslucent()) color.a *= black ? 0.75f : 0.9f;
        fill(rect, color);
        fill({rect.x(), rect.y(), rect.width(), kSeparatorHeight}, Color::fromWhite(0, black ? 0.6f : 0.3f));
    } else if (const auto* bar = dynamic_cast<const NavigationBar*>(&view)) {
        bool black = bar->barStyle() != BarStyle::Default;
        if (auto background = bar->backgroundImage(BarMetrics::Default))
            image(background, rect, ContentMode::ScaleToFill);
        else
            fill(rect, barBackgroundColor(bar->barStyle(), bar->tintColor(), bar->barTintColor()));
        if (auto item = bar->topItem()) {
            TextStyle style =
                styleOf(*Font::boldSystemFontOfSize(17), black ? Color::white() : Color::black());
            style.alignment = TextAlignment::Center;
            text(item->title(), style, rect);
        }
    }
}

void DisplayListRecorder::text(std::string words, const TextStyle& style, const Rect& rect) {
    if (words.empty() || rect.isEmpty()) return;
    DisplayItem item;
    item.kind = DisplayItem::Kind::Text;
    item.rect = rect;
    item.text = std::move(words);
    item.style = style;
    // rect arrives scaled, but the style holds the view's own font size, so the size is scaled
    // here.
    item.style.size *= zoom_;
    add(std::move(item), rect);
}

// The field's backdrop, its text (or placeholder), the caret while it edits, and the clear
// button.
void DisplayListRecorder::drawTextField(const TextField& field, const Rect& rect) {
    bool rounded = field.borderStyle() == TextBorderStyle::RoundedRect;
    // A background picture replaces the white fill and the border, though a RoundedRect field
    // keeps its padding.
    if (field.background()) {
        image(field.background(), rect, ContentMode::ScaleToFill);
    } else if (rounded) {
        fill(rect, Color::white(), 5);
        DisplayItem border;
        border.kind = DisplayItem::Kind::Border;
        border.rect = rect;
        border.width = 0.5f;
        border.color = Color::fromWhite(0.7f);
        border.radius = 5;
        add(std::move(border), rect);
    }
    Rect box = rect;
    if (rounded) box = box.insetBy({0, kFieldPadding, 0, kFieldPadding});
    bool clear = field.isClearButtonVisible();
    // The rounded inset has already taken kFieldPadding off the right side. Giving it back here
    // makes the box end ClearButtonWidth from the field's edge in both cases.
    if (clear) box.size.width -= TextField::ClearButtonWidth - (rounded ? kFieldPadding : 0);

    const Font& font = *field.font();
    bool empty = field.text().empty();
    TextStyle style = styleOf(font, empty ? field.placeholderColor() : field.textColor());
    style.alignment = field.textAlignment();
    style.vertical = field.contentVerticalAlignment();
    // While editing the end of the text, where typing goes, stays in view.
    style.lineBreak = field.isEditing() ? LineBreakMode::TruncateHead : LineBreakMode::TruncateTail;
    text(empty ? field.placeholder() : field.text(), style, box);

    if (field.isEditing()) {
        float line = font.sizeOfText("|").height;
        // The placeholder does not count as text, so in an empty field the caret stands where
        // typed text would begin.
        float full = empty ? 0 : font.sizeOfText(field.text()).width;
        float width = std::min(full, box.width());
        float free = box.width() - width;
        // A text wider than the box shows its end: what lies before the caret moves left with it.
        float before = field.caret() == 0 ? 0 : font.sizeOfText(field.text().substr(0, field.caret())).width;
        // In a box 100 wide, a text of 130 hides its first 30 points: a caret after 120 points
        // stands at 90, one after 20 points at 0. A centred text of 40 leaves 60 free and starts
        // 30 in. The caret index must not exceed the text's length, or substr throws.
        float x = box.x() + std::max(0.0f, before - (full - width)) +
                  (style.alignment == TextAlignment::Center  ? free / 2
                   : style.alignment == TextAlignment::Right ? free
                                                             : 0);
        float y = style.vertical == ContentVerticalAlignment::Top      ? box.y()
                  : style.vertical == ContentVerticalAlignment::Bottom ? box.maxY() - line
                                                                       : box.midY() - line / 2;
        // Behind a text that fills the box, x would be the box's right edge; the limit keeps the
        // caret inside.
        fill({std::min(x, box.maxX() - kCaretWidth), y, kCaretWidth, line}, kTint);
    }
    if (clear) {
        Rect button = field.clearButtonRect();
        DisplayItem item;
        item.kind = DisplayItem::Kind::ClearMark;
        // The button rect is in the field's own coordinates, so the bounds origin comes off before
        // the position on the surface is added.
        item.rect = {rect.x() + button.x() - field.bounds().x(), rect.y() + button.y() - field.bounds().y(),
                     button.width(), button.height()};
        item.color = Color::fromWhite(0.7f);
        Rect extent = item.rect;
        add(std::move(item), extent);
    }
}

// Runs after the subviews, so the chevron and the scroll indicators lie on top of the content.
void DisplayListRecorder::drawOverlay(const View& view, const Rect& rect) {
    if (const auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
        if (cell->accessoryType() != TableViewCellAccessoryType::DisclosureIndicator) return;
        DisplayItem item;
        item.kind = DisplayItem::Kind::Chevron;
        item.rect = {rect.maxX() - TableViewCell::AccessoryWidth, rect.y(), TableViewCell::AccessoryWidth,
                     rect.height()};
        item.color = Color::fromRGB(199, 199, 204);
        Rect extent = item.rect;
        add(std::move(item), extent);
        return;
    }
    const auto* scroll = dynamic_cast<const ScrollView*>(&view);
    // Indicators show only while the content moves under a finger or coasts.
    if (!scroll || !(scroll->isDragging() || scroll->isDecelerating())) return;
    Size content = scroll->contentSize();
    Point offset = scroll->presentationBounds().origin;
    EdgeInsets inset = scroll->presentationContentInset();
    Color color = Color::fromWhite(0, 0.35f);
    if (scroll->showsVerticalScrollIndicator() && content.height > rect.height()) {
        auto [start, length] =
            indicatorSpan(offset.y, rect.height(), content.height, inset.top, inset.bottom);
        // The radius is half the bar's width, which makes its ends round.
        fill({rect.maxX() - 2 * kIndicatorWidth, rect.y() + start, kIndicatorWidth, length}, color,
             kIndicatorWidth / 2);
    }
    if (scroll->showsHorizontalScrollIndicator() && content.width > rect.width()) {
        auto [start, length] = indicatorSpan(offset.x, rect.width(), content.width, inset.left, inset.right);
        fill({rect.x() + start, rect.maxY() - 2 * kIndicatorWidth, length, kIndicatorWidth}, color,
             kIndicatorWidth / 2);
    }
}

}  // namespace kit
