/*
 * Draws the pictures in memory: cairo paints a scene, text or a shaded band on a Canvas, which
 * then hands its pixels to the JPEG or PNG encoder, or gives no picture if the drawing failed. The
 * random-looking choices of a scene come from bits of look, directly or through seedHash, so the
 * same look gives the same gradient and shapes. The huge picture goes past cairo and is streamed
 * row by row through libpng, so its pixels are never all held at once.
 */
#include "PictureArt.h"

#include "SeedHash.h"
#include "kit/graphics/ImageCodec.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace talvex::demo {

namespace {

constexpr const char* kChineseFont = "WenQuanYi Micro Hei";
constexpr const char* kLatinFont = "Liberation Sans";
constexpr float kJpegQuality = 0.88f;

// Channels run from 0 to 1, as cairo takes them.
struct Rgb {
    double r, g, b;
};

Rgb hsv(double hue, double s, double v) {
    // The double fmod brings a negative hue into range too, before it becomes a position on six
    // sectors: -30 gives 330, then 5.5, so sector 5 with x at half of c.
    hue = std::fmod(std::fmod(hue, 360) + 360, 360) / 60;
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2) - 1)), m = v - c;
    const int sector = int(hue);
    const Rgb table[] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    const Rgb& t = table[std::clamp(sector, 0, 5)];
    return {t.r + m, t.g + m, t.b + m};
}

// An ARGB32 surface with its drawing context.
class Canvas {
  public:
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy),
          cr_(cairo_create(surface_.get()), cairo_destroy),
          width_(width),
          height_(height) {}

    cairo_t* cr() const { return cr_.get(); }
    bool ok() const { return cairo_status(cr_.get()) == CAIRO_STATUS_SUCCESS; }

    std::vector<std::uint32_t> pixels() const {
        // cairo may still hold pending drawing, so flush before reading its memory. Check ok()
        // before calling this: a failed surface has no data to copy.
        cairo_surface_flush(surface_.get());
        const unsigned char* data = cairo_image_surface_get_data(surface_.get());
        const int stride = cairo_image_surface_get_stride(surface_.get());
        std::vector<std::uint32_t> out(std::size_t(width_) * height_);
        // Rows are copied one by one because cairo sets the stride, which need not equal width *
        // 4.
        for (int y = 0; y < height_; ++y) {
            std::memcpy(&out[std::size_t(y) * width_], data + std::size_t(y) * stride,
                        std::size_t(width_) * 4);
        }
        return out;
    }

    std::optional<std::string> jpeg() const {
        // A cairo context keeps its first error and ignores later drawing, so this one check
        // covers everything drawn before it.
        if (!ok()) return std::nullopt;
        return kit::encodeJpeg(pixels(), width_, height_, kJpegQuality);
    }
    std::optional<std::string> png() const {
        if (!ok()) return std::nullopt;
        return kit::encodePng(pixels(), width_, height_);
    }

  private:
    // Must stay declared before cr_, which is created from it; the context is then also destroyed
    // first.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_;
    int width_, height_;
};

// Background gradient and translucent shapes filling width x height, all chosen by look.
void paintScene(cairo_t* cr, std::uint64_t look, double width, double height) {
    const double hue = double(look % 360);
    // The lower colour lies 40 to 159 degrees further round the wheel, so the two ends of the
    // gradient differ in hue.
    const double hue2 = hue + 40 + double((look >> 9) % 120);
    const Rgb top = hsv(hue, 0.55 + double((look >> 17) % 30) / 100, 0.9);
    const Rgb bottom = hsv(hue2, 0.7, 0.45 + double((look >> 23) % 30) / 100);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, (look >> 3) % 2 ? width : 0, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    // cr holds its own reference to the pattern, so ours can be dropped here.
    cairo_pattern_destroy(gradient);

    const double unit = std::min(width, height);
    const int shapes = 6 + int((look >> 12) % 6);
    for (int i = 0; i < shapes; ++i) {
        // Each shape gets its own hash, and separate bit ranges of it feed position, size, tint,
        // opacity and form.
        const std::uint64_t h = seedHash(look, i);
        const double x = double(h % 1000) / 1000 * width;
        const double y = double((h >> 10) % 1000) / 1000 * height;
        // 8 to 47 percent of the shorter side: about 51 to 301 pixels for a 640 x 1136 scene.
        const double size = unit * (0.08 + double((h >> 20) % 40) / 100);
        const Rgb c = hsv(hue + double((h >> 30) % 120) - 60, 0.35, 0.98);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.15 + double((h >> 40) % 30) / 100);
        switch ((h >> 50) % 3) {
            case 0:
                cairo_arc(cr, x, y, size / 2, 0, 2 * M_PI);
                break;
            case 1:
                cairo_rectangle(cr, x - size / 2, y - size / 3, size, size * 2 / 3);
                break;
            default:
                cairo_move_to(cr, x, y - size / 2);
                cairo_line_to(cr, x + size / 2, y + size / 2);
                cairo_line_to(cr, x - size / 2, y + size / 2);
                cairo_close_path(cr);
        }
        // Filling also clears the path, so the next shape starts afresh instead of being joined to
        // this one.
        cairo_fill(cr);
    }

    // A hill line across the lower part.
    const double base = height * (0.72 + double((look >> 33) % 15) / 100);
    cairo_move_to(cr, 0, base);
    cairo_curve_to(cr, width * 0.3, base - unit * 0.25, width * 0.6, base + unit * 0.15, width,
                   base - unit * 0.1);
    cairo_line_to(cr, width, height);
    cairo_line_to(cr, 0, height);
    cairo_close_path(cr);
    const Rgb hill = hsv(hue2 + 20, 0.6, 0.3);
    cairo_set_source_rgba(cr, hill.r, hill.g, hill.b, 0.55);
    cairo_fill(cr);
}

// Text centred on x, its baseline at y, with a soft shadow.
void drawText(cairo_t* cr, const std::string& text, const char* family, double size, double x, double y,
              bool centred, double alpha = 0.95) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Centres the inked part, not the advance width: with x 320, width 100 and bearing 4, left is
    // 266, so the ink runs from 270 to 370.
    const double left = centred ? x - extents.width / 2 - extents.x_bearing : x;
    const double shadow = std::max(1.0, size / 24);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_move_to(cr, left + shadow, y + shadow);
    cairo_show_text(cr, text.c_str());
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    // Showing the shadow moved the current point to its end, so go back before drawing the white
    // text over it.
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, text.c_str());
}

// The io pointer given to libpng; the string belongs to drawHugePicture and outlives the write.
struct PngBuffer {
    std::string* out;
};

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngBuffer*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), length);
}

// The bytes go to memory, so there is nothing to flush.
void flushPng(png_structp) {}

// Only plain data lives in this frame, so libpng's error jump skips no destructor.
bool writeStripedPng(PngBuffer* buffer, unsigned char* row, std::size_t rowBytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero, so both
    // structs are freed on that path too.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, buffer, appendPng, flushPng);
    png_set_IHDR(png, info, kHugeSide, kHugeSide, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{200, 60, 60}, {240, 220, 120}};
    png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    for (int y = 0; y < kHugeSide; ++y) {
        // At one bit per pixel, 0xF0 is four pixels of colour 1 and four of colour 0, and 0x0F is
        // the reverse. They swap every 400 rows, and the long runs of equal rows keep the file
        // small.
        std::memset(row, (y / 400) % 2 ? 0xF0 : 0x0F, rowBytes);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::string> drawWallpaper(std::uint64_t look, int number, const std::string& title, int width,
                                         int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    // The larger ratio fills the target and crops the rest. For 640 x 510 the scale is 1 and the
    // scene moves up 313 pixels, which leaves the number's baseline near 221 and the title's near
    // 311, both in view.
    const double scale = std::max(double(width) / kFullWidth, double(height) / kFullHeight);
    // Translating before scaling keeps this offset in target pixels.
    cairo_translate(cr, (width - kFullWidth * scale) / 2, (height - kFullHeight * scale) / 2);
    cairo_scale(cr, scale, scale);
    paintScene(cr, look, kFullWidth, kFullHeight);
    drawText(cr, std::to_string(number), kLatinFont, 150, kFullWidth / 2.0, kFullHeight * 0.47, true);
    drawText(cr, title, kChineseFont, 60, kFullWidth / 2.0, kFullHeight * 0.47 + 90, true, 0.9);
    return canvas.jpeg();
}

std::optional<std::string> drawTextOverlay(const std::string& headline, const std::string& line, int width,
                                           int height) {
    constexpr double kBand = 200;
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    // A picture lower than the band is shaded from its top edge; at height 423 the band starts at
    // 223.
    const double top = std::max(0.0, height - kBand);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, top, 0, height);
    cairo_pattern_add_color_stop_rgba(band, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(band, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, band);
    cairo_rectangle(cr, 0, top, width, height - top);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    drawText(cr, headline, kChineseFont, 52, width * 0.06, height - 70, false);
    drawText(cr, line, kChineseFont, 26, width * 0.06, height - 26, false, 0.85);
    return canvas.png();
}

std::optional<std::string> drawPoster(std::uint64_t look, const std::string& headline,
                                      const std::string& line, int width, int height) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    paintScene(cr, look, width, height);
    // Low posters get smaller text: height 160 gives a headline of 48 and a line of about 17,
    // while from 320 up the headline stays at 96.
    const double size = std::min(96.0, height * 0.3);
    drawText(cr, headline, kChineseFont, size, width / 2.0, height / 2.0, true);
    drawText(cr, line, kChineseFont, size * 0.35, width / 2.0, height / 2.0 + size * 0.75, true, 0.9);
    return canvas.jpeg();
}

std::optional<std::string> drawHugePicture() {
    std::string out;
    PngBuffer buffer{&out};
    // One packed row, rounded up to whole bytes: 1,500 for 12,000 pixels. It lives here, outside
    // the frame that libpng's error jump leaves.
    std::vector<unsigned char> row((kHugeSide + 7) / 8);
    if (!writeStripedPng(&buffer, row.data(), row.size())) return std::nullopt;
    return out;
}

const std::string& pixelGif() {
    static const std::string gif = [] {
        const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04,
                                       0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                       0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
        // The length is passed because the data holds zero bytes, at which a plain C string would
        // end.
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }();
    return gif;
}

}  // namespace talvex::demo
