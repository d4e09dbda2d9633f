/*
 * Paints display lists into a pixel buffer that cairo draws on directly, and turns finished frames
 * into pictures. paint compares the new list with the last one, widens the difference to whole
 * device pixels and hands it to paintItems, which clears that part and replays the items touching
 * it. Clips and groups are handled in paintItems itself, the other kinds go through drawItem to
 * the drawing helpers. Items are placed in points under a scaled cairo matrix, except for
 * pixel-aligned pictures, which are placed in device pixels. The snapshot functions use a fresh
 * painter, so their first paint covers everything.
 */
#include "kit/render/Painter.h"

#include "kit/graphics/Image.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/render/ImageLayout.h"
#include "kit/render/ShrunkImageCache.h"
#include "kit/render/TextRenderer.h"
#include "kit/storage/AppHome.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kit {
namespace {

// drawSpinner uses this count both for the angle between spokes and for the wrap of the phase, so
// the two stay in step.
constexpr int kSpokes = 12;

bool intersects(const Rect& a, const Rect& b) {
    return a.intersects(b);
}

void setColor(cairo_t* cr, Color color) {
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
}

// Whether a piece maps source pixels one to one onto whole device pixels.
bool isPixelExact(const ImagePiece& piece, float scale) {
    // The tolerance of a thousandth of a pixel absorbs float error. At scale 2 a piece at x 10.5
    // starts on device pixel 21 and passes; one at 10.25 starts at 20.5 and has to be filtered.
    auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
    return std::abs(piece.dest.width() * scale - piece.source.width()) < 1e-3f &&
           std::abs(piece.dest.height() * scale - piece.source.height()) < 1e-3f &&
           whole(piece.dest.x() * scale) && whole(piece.dest.y() * scale);
}

}  // namespace

// The size is rounded up so that a partly covered last pixel still exists (100.3 points at scale 1
// give 101 pixels), and is at least 1 by 1 even for an empty size. The surface does not own its
// memory: it writes straight into frame_, so frame_ must be built before it and never be resized
// while it lives.
Painter::Painter(Size size, float scale, Color background)
    : size_(size),
      scale_(scale),
      background_(background),
      width_(std::max(1, int(std::ceil(size.width * scale)))),
      height_(std::max(1, int(std::ceil(size.height * scale)))),
      frame_(std::size_t(width_) * height_),
      surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame_.data()),
                                                   CAIRO_FORMAT_ARGB32, width_, height_, width_ * 4)),
      cr_(cairo_create(surface_)) {}

Painter::~Painter() {
    // The context goes before the surface it draws on; frame_ is freed after both, when the
    // members are destroyed.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

const std::uint32_t* Painter::pixels() const {
    // cairo may hold back drawing, and the flush brings it into memory before anyone reads it.
    cairo_surface_flush(surface_);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

std::optional<Rect> Painter::paint(DisplayList list) {
    // The difference must be taken before current_ is replaced, since it is measured against the
    // list whose drawing is still in the image.
    std::optional<Rect> damage =
        painted_ ? list.damageSince(current_) : std::optional<Rect>(Rect{{0, 0}, size_});
    current_ = std::move(list);
    painted_ = true;
    // An unchanged list leaves the image as it is and does not end a frame of the shrunk-image
    // cache.
    if (!damage) return std::nullopt;
    // Whole device pixels, so that the repainted part meets the rest without a seam.
    int left = std::clamp(int(std::floor(damage->minX() * scale_)), 0, width_);
    // Edges round outwards: at scale 2 a damage from 10.3 to 15.2 points covers pixels 20 to 31.
    // The clamp cuts off what lies outside the image.
    int top = std::clamp(int(std::floor(damage->minY() * scale_)), 0, height_);
    int right = std::clamp(int(std::ceil(damage->maxX() * scale_)), 0, width_);
    int bottom = std::clamp(int(std::ceil(damage->maxY() * scale_)), 0, height_);
    // Damage wholly outside the image collapses to nothing here.
    if (right <= left || bottom <= top) return std::nullopt;
    Rect pixels{float(left), float(top), float(right - left), float(bottom - top)};
    // The widened rect goes back to points, because paintItems clips and tests item bounds in
    // points.
    paintItems(current_,
               {pixels.x() / scale_, pixels.y() / scale_, pixels.width() / scale_, pixels.height() / scale_});
    cairo_surface_flush(surface_);
    // The copies this frame did not use may go.
    ShrunkImageCache::shared().endFrame();
    return pixels;
}

void Painter::paintItems(const DisplayList& list, const Rect& damage) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_scale(cr_, scale_, scale_);
    cairo_rectangle(cr_, damage.x(), damage.y(), damage.width(), damage.height());
    cairo_clip(cr_);
    // SOURCE replaces the old pixels, alpha included. With OVER a clear background would change
    // nothing and the last frame would show through.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setColor(cr_, background_);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);

    // The open pushes: a group's opacity, or a negative value for a clip.
    std::vector<float> open;
    const auto& items = list.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DisplayItem& item = items[i];
        switch (item.kind) {
            case DisplayItem::Kind::PushClip:
            case DisplayItem::Kind::PushGroup:
                if (!intersects(item.bounds, damage)) {
                    // Nothing inside reaches the damage: skip to the matching pop.
                    for (int depth = 1; depth > 0;) {
                        // This relies on every push having its pop. For a group holding a fill and
                        // a clip the depth goes 1, 1, 2, 1, 0; i then stands on the matching pop
                        // and the outer loop steps past it. Nothing was put on open, so the pop
                        // must not be seen by the case below.
                        auto kind = items[++i].kind;
                        if (kind == DisplayItem::Kind::Pop)
                            --depth;
                        else if (kind == DisplayItem::Kind::PushClip || kind == DisplayItem::Kind::PushGroup)
                            ++depth;
                    }
                    break;
                }
                if (item.kind == DisplayItem::Kind::PushClip) {
                    // The saved state is what the matching pop restores, which is how the clip
                    // ends.
                    cairo_save(cr_);
                    roundedRect(item.rect, item.radius);
                    cairo_clip(cr_);
                    open.push_back(-1);
                } else {
                    // What follows is drawn into a separate layer, so that the opacity applies to
                    // the group as a whole and overlapping items do not show through one another.
                    cairo_push_group(cr_);
                    open.push_back(item.opacity);
                }
                break;
            case DisplayItem::Kind::Pop:
                // The sign tells which kind of push is being closed; the two need different cairo
                // calls, and mixing them would unbalance cairo's stack of states.
                if (open.back() < 0) {
                    cairo_restore(cr_);
                } else {
                    cairo_pop_group_to_source(cr_);
                    cairo_paint_with_alpha(cr_, open.back());
                }
                open.pop_back();
                break;
            default:
                if (intersects(item.bounds, damage)) drawItem(item);
        }
    }
    cairo_restore(cr_);
}

void Painter::roundedRect(const Rect& rect, float radius) {
    // The radius is limited to half the shorter side: 30 on a 40 by 20 rect becomes 10, which
    // gives round ends. The method only adds to the current path, and the caller then fills,
    // strokes or clips it.
    radius = std::min({radius, rect.width() / 2, rect.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
        return;
    }
    constexpr double pi = std::numbers::pi;
    // Without a new sub-path cairo would join the first arc to any current point left by earlier
    // drawing. The arcs run clockwise from the top right corner, and cairo_arc draws the straight
    // side from the end of one to the start of the next.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, rect.maxX() - radius, rect.minY() + radius, radius, -pi / 2, 0);
    cairo_arc(cr_, rect.maxX() - radius, rect.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr_, rect.minX() + radius, rect.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr_, rect.minX() + radius, rect.minY() + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr_);
}

void Painter::drawItem(const DisplayItem& item) {
    switch (item.kind) {
        case DisplayItem::Kind::Fill:
            setColor(cr_, item.color);
            roundedRect(item.rect, item.radius);
            cairo_fill(cr_);
            break;
        case DisplayItem::Kind::Border: {
            // cairo strokes half the width on either side of the path, so the path is moved in by
            // half to keep the border inside the rect. A width of 2 with radius 8 gives a path 1
            // point in with radius 7, whose outer edge has radius 8 again.
            float half = item.width / 2;
            setColor(cr_, item.color);
            cairo_set_line_width(cr_, item.width);
            roundedRect(item.rect.insetBy({half, half, half, half}), std::max(0.0f, item.radius - half));
            cairo_stroke(cr_);
            break;
        }
        case DisplayItem::Kind::Image:
            drawImage(item);
            break;
        case DisplayItem::Kind::Text:
            TextRenderer::shared().draw(cr_, scale_, item.text, item.style, item.rect);
            break;
        case DisplayItem::Kind::Spinner:
            drawSpinner(item);
            break;
        case DisplayItem::Kind::Chevron:
            drawChevron(item);
            break;
        case DisplayItem::Kind::ClearMark:
            drawClearMark(item);
            break;
        // Clips, groups and pops never get here, as paintItems handles them in its own switch.
        default:
            break;
    }
}

void Painter::drawImage(const DisplayItem& item) {
    const Image& image = *item.image;
    auto pieces = imagePieces(image, item.rect, item.mode);
    // A single piece is first tried unfiltered on whole pixels; several pieces, or a picture that
    // is enlarged, go on to the scaled drawing below.
    if (pieces.size() == 1 && drawPixelAligned(item.image, pieces.front().dest, item.opacity)) return;
    // The picture's pixels are only read: cairo wraps them without a copy.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels().data()));
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(), image.stride());
    for (const ImagePiece& piece : pieces) {
        cairo_save(cr_);
        cairo_rectangle(cr_, piece.dest.x(), piece.dest.y(), piece.dest.width(), piece.dest.height());
        // The paint below has no bounds of its own, and the padded source reaches in all
        // directions, so only this clip confines it to the piece.
        cairo_clip(cr_);
        // After these two steps one unit is one source pixel with the origin at the piece's
        // corner. A source from 10 to 30 going to a dest 90 points wide is scaled by 4.5 and
        // shifted by -10. The source has to be set afterwards, because cairo ties a pattern to the
        // matrix in force at that moment.
        cairo_translate(cr_, piece.dest.x(), piece.dest.y());
        cairo_scale(cr_, piece.dest.width() / piece.source.width(),
                    piece.dest.height() / piece.source.height());
        cairo_set_source_surface(cr_, source, -piece.source.x(), -piece.source.y());
        cairo_pattern_t* pattern = cairo_get_source(cr_);
        cairo_pattern_set_filter(pattern,
                                 isPixelExact(piece, scale_) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        // Padding repeats the border pixels, so that filtering at the picture's edge does not mix
        // in transparency and leave a faint rim.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        if (item.opacity < 1)
            cairo_paint_with_alpha(cr_, item.opacity);
        else
            cairo_paint(cr_);
        cairo_restore(cr_);
    }
    cairo_surface_destroy(source);
}

// A picture drawn at its own pixel size or smaller lands on whole device pixels and is drawn pixel for
// pixel, never filtered: as it is (a picture the loader made for its view), or through a copy shrunk to
// the pixels it covers. False when the picture is drawn larger.
bool Painter::drawPixelAligned(const std::shared_ptr<const Image>& image, const Rect& dest, float opacity) {
    int left = int(std::lround(dest.x() * scale_)), top = int(std::lround(dest.y() * scale_));
    // At its own size the picture's pixel counts are used directly, because rounding both edges
    // separately could come out one pixel off through float error.
    bool ownSize = std::abs(dest.width() * scale_ - float(image->pixelWidth())) < 1e-3f &&
                   std::abs(dest.height() * scale_ - float(image->pixelHeight())) < 1e-3f;
    // Rounding each edge rather than the width keeps neighbours that share an edge flush: at scale
    // 2, 10.25 to 20.25 points becomes pixels 21 to 41.
    int width = ownSize ? image->pixelWidth() : int(std::lround(dest.maxX() * scale_)) - left;
    int height = ownSize ? image->pixelHeight() : int(std::lround(dest.maxY() * scale_)) - top;
    if (width <= 0 || height <= 0 || width > image->pixelWidth() || height > image->pixelHeight())
        return false;
    auto drawn = ownSize || (width == image->pixelWidth() && height == image->pixelHeight())
                     ? image
                     : ShrunkImageCache::shared().copyOf(image, width, height);
    // Without a copy the caller falls back to the filtered drawing.
    if (!drawn) return false;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(drawn->pixels().data()));
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, drawn->stride());
    cairo_save(cr_);
    // From here coordinates are device pixels. The clips already set still hold, since cairo keeps
    // them in device space.
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, source, left, top);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr_, left, top, width, height);
    cairo_clip(cr_);
    if (opacity < 1)
        cairo_paint_with_alpha(cr_, opacity);
    else
        cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(source);
    return true;
}

// Twelve spokes around the middle; the spoke of the current step is brightest and the ones behind it fade.
void Painter::drawSpinner(const DisplayItem& item) {
    const Rect& r = item.rect;
    float side = std::min(r.width(), r.height());
    // The spokes' round ends stay inside the rect, so that a step repaints only the rect.
    float inner = side * 0.22f, outer = side * 0.44f;
    cairo_save(cr_);
    // Half the line width is 0.045 of the side; added to the outer end at 0.44 it reaches 0.485,
    // just within the half.
    cairo_set_line_width(cr_, side * 0.09f);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kSpokes; ++i) {
        double angle = 2 * std::numbers::pi * i / kSpokes;
        // The spoke count is added so that the remainder is not negative for phases from 0 to 11.
        // At phase 2, spoke 2 is 0 behind and keeps its full alpha, spoke 1 gets 0.9375 of it, and
        // spoke 3, 11 behind, gets 0.3125.
        int behind = (item.phase - i + kSpokes) % kSpokes;
        setColor(cr_, item.color.withAlpha(item.color.a * (1.0f - 0.75f * float(behind) / kSpokes)));
        // Angle 0 points up and growing angles turn clockwise, as y runs downwards.
        double dx = std::sin(angle), dy = -std::cos(angle);
        cairo_move_to(cr_, r.midX() + dx * inner, r.midY() + dy * inner);
        cairo_line_to(cr_, r.midX() + dx * outer, r.midY() + dy * outer);
        cairo_stroke(cr_);
    }
    cairo_restore(cr_);
}

void Painter::drawChevron(const DisplayItem& item) {
    const Rect& r = item.rect;
    cairo_save(cr_);
    setColor(cr_, item.color);
    cairo_set_line_width(cr_, 2);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    // The arrow points right and has a fixed size in points; the rect only gives its centre.
    cairo_move_to(cr_, r.midX() - 3, r.midY() - 6.5);
    cairo_line_to(cr_, r.midX() + 3.5, r.midY());
    cairo_line_to(cr_, r.midX() - 3, r.midY() + 6.5);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

// A grey disc with a white cross.
void Painter::drawClearMark(const DisplayItem& item) {
    const Rect& r = item.rect;
    // In a rect of 15 points or more the radius is 7.5 and the cross reaches 3 points each way; a
    // 10 point rect gives 5 and 2.
    float radius = std::min({7.5f, r.width() / 2, r.height() / 2}), arm = radius * 0.4f;
    cairo_save(cr_);
    setColor(cr_, item.color);
    cairo_arc(cr_, r.midX(), r.midY(), radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr_);
    setColor(cr_, Color::white());
    cairo_set_line_width(cr_, 1.5);
    cairo_move_to(cr_, r.midX() - arm, r.midY() - arm);
    cairo_line_to(cr_, r.midX() + arm, r.midY() + arm);
    cairo_move_to(cr_, r.midX() + arm, r.midY() - arm);
    cairo_line_to(cr_, r.midX() - arm, r.midY() + arm);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

std::shared_ptr<const Image> Painter::image() const {
    const std::uint32_t* data = pixels();
    // The pixels are copied, so a later paint does not alter a picture already handed out.
    Pixels copy(data, data + std::size_t(width_) * height_);
    return Image::fromPixels(width_, height_, std::move(copy), scale_);
}

std::shared_ptr<const Image> Painter::snapshotScreen() {
    Painter painter(Screen::mainScreen().bounds().size, Screen::mainScreen().scale());
    painter.paint(DisplayListRecorder::recordScreen());
    return painter.image();
}

std::shared_ptr<const Image> Painter::snapshotView(const View& view, float scale) {
    // The clear background keeps whatever the view does not cover transparent.
    Painter painter(view.presentationBounds().size, scale, Color::clear());
    painter.paint(DisplayListRecorder::recordView(view));
    return painter.image();
}

ErrorOr<void> Painter::writePng(const Image& image, const std::filesystem::path& path) {
    // Encoding is finished before the file is touched, so a picture that cannot be encoded leaves
    // any existing file alone.
    std::optional<std::string> png = image.pngData();
    if (!png) return Error{.description = "the picture cannot be encoded as PNG"};
    if (!AppHome::writeAtomically(path, *png))
        return Error{ErrorCode::kCannotWriteToFile, "cannot write " + path.string()};
    return {};
}

}  // namespace kit
