/*
 * Turns a text, a style and a box into a pango layout and paints it with cairo, and measures
 * single lines for Font through a measurer installed when the renderer is made. draw finds the
 * state for its scale, asks layoutFor for a cached or new layout, works out where the block goes
 * and clips to it. Sizes are in points throughout; the scale reaches pango only as the context's
 * matrix. One mutex covers measuring and drawing, which share the font map, and it must be held
 * while a cached layout is in use.
 */
#include "kit/render/TextRenderer.h"

#include "kit/ui/Font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kit {
namespace {

// Layouts kept per scale before the cache starts over (a frame holds far fewer texts).
constexpr std::size_t kMaxLayouts = 512;

// The caller frees the description. The absolute size is in pango units, 1024 to a point, so size
// 12 becomes 12288.
PangoFontDescription* describe(const std::string& family, float size, bool bold, bool italic) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    pango_font_description_set_absolute_size(description, double(size) * PANGO_SCALE);
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
           mode == LineBreakMode::TruncateMiddle;
}

PangoEllipsizeMode ellipsizeOf(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::TruncateHead:
            return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncateMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncateTail:
            return PANGO_ELLIPSIZE_END;
        default:
            return PANGO_ELLIPSIZE_NONE;
    }
}

// Pango units of a length, kept within what a layout can hold.
int units(float points) {
    // The lower bound matters: pango takes a width of -1 as no width at all, so a slightly
    // negative box would otherwise stop wrapping. 10.5 points become 10752 units.
    return int(std::clamp(std::lround(double(points) * PANGO_SCALE), 0L, long(1) << 30));
}

// Text from outside may hold bytes that are not UTF-8; pango takes only UTF-8.
std::string validUtf8(const std::string& text) {
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return text;
    // The repaired copy belongs to the caller and is released with g_free once the string has been
    // built.
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

float points(int pangoUnits) {
    return float(pangoUnits) / PANGO_SCALE;
}

// Holds what shapes the layout. Position, colour and vertical placement are left out because draw
// applies them, so the same text elsewhere or in another colour shares a layout. The text comes
// last, where a separator inside it cannot be mistaken for the end of a field. A new style field
// that affects layoutFor must be added here.
std::string keyOf(const std::string& text, const TextStyle& s, const Rect& rect) {
    std::string key = s.family;
    key += '\x1f' + std::to_string(s.size) + '\x1f' + std::to_string(int(s.bold)) +
           std::to_string(int(s.italic)) + std::to_string(int(s.alignment)) +
           std::to_string(int(s.lineBreak)) + '\x1f' + std::to_string(s.lines) + '\x1f' +
           std::to_string(rect.width()) + '\x1f' + std::to_string(rect.height()) + '\x1f';
    return key + text;
}

// How far down the text block ends after at most lines lines.
float blockHeight(PangoLayout* layout, int lines) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    if (pango_layout_get_line_count(layout) <= lines) return points(logical.height);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    // The iterator starts on the first line, so a limit of 3 takes two steps and the bottom of the
    // third line is the height.
    for (int i = 1; i < lines; ++i) pango_layout_iter_next_line(iter);
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    pango_layout_iter_free(iter);
    return points(bottom);
}

}  // namespace

void TextRenderer::useFontConfiguration(const std::filesystem::path& file) {
    // The last argument replaces a value already in the environment.
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

TextRenderer& TextRenderer::shared() {
    // Never destroyed: fonts may be measured from other threads while the process ends.
    static TextRenderer* renderer = [] {
        // The static's initializer runs once, so the measurer is installed once. The lambda holds
        // the pointer itself, as calling shared from in here would enter the initializer again.
        auto* made = new TextRenderer;
        Font::setTextMeasurer(
            [made](const Font& font, const std::string& text) { return made->measure(font, text); });
        return made;
    }();
    return *renderer;
}

TextRenderer::TextRenderer() : fontMap_(pango_cairo_font_map_new()), measureContext_(nullptr) {
    measureContext_ = newContext();
}

TextRenderer::~TextRenderer() {
    for (auto& [scale, scaled] : scaled_) {
        for (auto& [key, layout] : scaled.layouts) g_object_unref(layout);
        g_object_unref(scaled.context);
    }
    g_object_unref(measureContext_);
    g_object_unref(fontMap_);
}

// Unhinted metrics keep text the same width at every scale; grey anti-aliasing keeps snapshots free of
// colour fringes.
PangoContext* TextRenderer::newContext() {
    PangoContext* context = pango_font_map_create_context(fontMap_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    return context;
}

Size TextRenderer::measure(const Font& font, const std::string& text) {
    // draw takes the same lock, so a measurement from another thread waits for the drawing of a
    // text to end.
    std::lock_guard lock(mutex_);
    PangoLayout* layout = pango_layout_new(measureContext_);
    PangoFontDescription* description =
        describe(font.familyName(), font.pointSize(), font.isBold(), font.isItalic());
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Line breaks in the text do not start new lines here, matching how layoutFor sets a style of
    // one line.
    pango_layout_set_single_paragraph_mode(layout, true);
    std::string valid = validUtf8(text);
    pango_layout_set_text(layout, valid.c_str(), int(valid.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // Rounded up so that a box of this size is not narrower than its text: a width of 40.2 gives
    // 41.
    return {std::ceil(points(logical.width)), std::ceil(points(logical.height))};
}

// The cache owns the returned layout, so callers must not release it. It stays valid until a later
// call for the same scale empties the cache.
PangoLayout* TextRenderer::layoutFor(Scaled& scaled, const std::string& text, const TextStyle& style,
                                     const Rect& rect) {
    std::string key = keyOf(text, style, rect);
    if (auto it = scaled.layouts.find(key); it != scaled.layouts.end()) return it->second;
    // The whole scale is emptied before the new layout is made, so the one about to be returned is
    // not among those released.
    if (scaled.layouts.size() >= kMaxLayouts) {
        for (auto& [k, layout] : scaled.layouts) g_object_unref(layout);
        scaled.layouts.clear();
    }
    PangoLayout* layout = pango_layout_new(scaled.context);
    PangoFontDescription* description = describe(style.family, style.size, style.bold, style.italic);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    std::string valid = validUtf8(text);
    pango_layout_set_text(layout, valid.c_str(), int(valid.size()));
    PangoAlignment alignment = style.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                               : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                         : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, alignment);
    // Any other count, 0 included, takes the wrapping branch; 0 sets no limit of its own.
    if (style.lines == 1) {
        pango_layout_set_single_paragraph_mode(layout, true);
        // Unwrapped text is placed by hand (see draw); only truncation needs the width.
        if (truncates(style.lineBreak)) {
            pango_layout_set_width(layout, units(rect.width()));
            pango_layout_set_ellipsize(layout, ellipsizeOf(style.lineBreak));
        }
    } else {
        pango_layout_set_width(layout, units(rect.width()));
        pango_layout_set_wrap(
            layout, style.lineBreak == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        if (truncates(style.lineBreak)) {
            PangoFontMetrics* metrics =
                pango_context_get_metrics(scaled.context, pango_layout_get_font_description(layout), nullptr);
            float line =
                points(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
            pango_font_metrics_unref(metrics);
            int fit = int(std::clamp(std::floor(rect.height() / std::max(line, 1.0f)), 1.0f, 10000.0f));
            pango_layout_set_height(layout, -(style.lines > 0 ? std::min(style.lines, fit) : fit));
            pango_layout_set_ellipsize(layout, ellipsizeOf(style.lineBreak));
        }
    }
    scaled.layouts.emplace(std::move(key), layout);
    return layout;
}

void TextRenderer::draw(cairo_t* cr, float scale, const std::string& text, const TextStyle& style,
                        const Rect& rect) {
    std::lock_guard lock(mutex_);
    Scaled& scaled = scaled_[scale];
    // Looking up a new scale creates an empty entry, so a null context marks its first use.
    if (!scaled.context) {
        scaled.context = newContext();
        cairo_matrix_t matrix;
        cairo_matrix_init_scale(&matrix, scale, scale);
        PangoMatrix pango = {matrix.xx, matrix.xy, matrix.yx, matrix.yy, 0, 0};
        // The matrix tells pango the pixel grid for choosing glyphs, while the layout's extents
        // stay in points.
        pango_context_set_matrix(scaled.context, &pango);
    }
    PangoLayout* layout = layoutFor(scaled, text, style, rect);

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    float x = rect.x();
    // A negative width means none was set, as for one line without truncation, so pango has no box
    // to align in. A text 60 wide in a box of 100 moves by 20 when centred and 40 when
    // right-aligned. One 140 wide moves by -20 when centred and overhangs both sides equally.
    if (pango_layout_get_width(layout) < 0) {
        float free = rect.width() - points(logical.width);
        x += style.alignment == TextAlignment::Center  ? free / 2
             : style.alignment == TextAlignment::Right ? free
                                                       : 0;
        x -= points(logical.x);
    }
    // Only a limit above 1 can cut the block short; otherwise the full height of the layout
    // counts.
    float height = style.lines > 1 ? blockHeight(layout, style.lines) : points(logical.height);
    float y = style.vertical == ContentVerticalAlignment::Top      ? rect.y()
              : style.vertical == ContentVerticalAlignment::Bottom ? rect.maxY() - height
                                                                   : rect.y() + (rect.height() - height) / 2;

    cairo_save(cr);
    // The clip is the overlap of box and block. A box from 0 to 30 with a block 50 high starting
    // at 10 is clipped to 10 through 30. It also hides lines past the style's limit, which the
    // layout may still hold.
    cairo_rectangle(cr, rect.x(), std::max(rect.y(), y), rect.width(),
                    std::min(rect.maxY(), y + height) - std::max(rect.y(), y));
    cairo_clip(cr);
    cairo_set_source_rgba(cr, style.color.r, style.color.g, style.color.b, style.color.a);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

}  // namespace kit
