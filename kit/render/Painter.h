#pragma once

#include "kit/base/ErrorOr.h"
#include "kit/base/Geometry.h"
#include "kit/graphics/PixelAllocator.h"
#include "kit/render/DisplayList.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace kit {

class Image;
class View;

// Draws display lists with cairo into an image of a size in points at a scale (pixels per point),
// keeping the last frame: a new list repaints only the part of the image that changed. Whatever no item
// covers shows the background colour (black for the screen, clear for a single view's picture).
class Painter {
  public:
    Painter(Size size, float scale, Color background = Color::black());
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    Size size() const { return size_; }
    float scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // The frame's pixels: premultiplied ARGB32, rows of pixelWidth() * 4 bytes.
    const std::uint32_t* pixels() const;

    // Shows list: repaints what changed since the last frame (everything the first time). Answers the
    // repainted part in pixels; none when nothing changed.
    std::optional<Rect> paint(DisplayList list);
    // The last frame as a picture at this painter's scale.
    std::shared_ptr<const Image> image() const;
    const DisplayList& current() const { return current_; }

    // The visible windows drawn whole at the screen's size and scale.
    static std::shared_ptr<const Image> snapshotScreen();
    // One view and its subviews, at scale.
    static std::shared_ptr<const Image> snapshotView(const View& view, float scale);
    // A picture as a PNG file, written whole; an error giving the reason when it cannot be.
    static ErrorOr<void> writePng(const Image& image, const std::filesystem::path& path);

  private:
    void paintItems(const DisplayList& list, const Rect& damage);
    void drawItem(const DisplayItem& item);
    void drawImage(const DisplayItem& item);
    bool drawPixelAligned(const std::shared_ptr<const Image>& image, const Rect& dest, float opacity);
    void drawSpinner(const DisplayItem& item);
    void drawChevron(const DisplayItem& item);
    void drawClearMark(const DisplayItem& item);
    void roundedRect(const Rect& rect, float radius);

    Size size_;
    float scale_;
    Color background_;
    int width_;
    int height_;
    Pixels frame_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    DisplayList current_;
    bool painted_ = false;
};

}  // namespace kit
