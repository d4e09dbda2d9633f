#pragma once

#include "kit/base/Geometry.h"
#include "kit/render/DisplayList.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace kit {

class Font;

// Sets text with pango for the painter and gives the fonts their real metrics. One per process; the
// fonts come from the program's pinned font configuration when one was chosen before first use.
class TextRenderer {
  public:
    // The font configuration file to use instead of the machine's. Takes effect only before the first
    // text is measured or drawn (fontconfig reads it once).
    static void useFontConfiguration(const std::filesystem::path& file);
    // The renderer; making it installs its measurer as the fonts' text measurer.
    static TextRenderer& shared();

    // Draws text set by style in rect (points, on a context that maps points to pixels by scale):
    // placed vertically as the style says, cut to its lines and the rect's height, clipped to rect.
    void draw(cairo_t* cr, float scale, const std::string& text, const TextStyle& style, const Rect& rect);
    // The size of text on one line in font. Any thread.
    Size measure(const Font& font, const std::string& text);

    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

  private:
    // Layouts are kept per scale (the context knows the pixel grid) and per text, style and box.
    struct Scaled {
        PangoContext* context = nullptr;
        std::unordered_map<std::string, PangoLayout*> layouts;
    };

    TextRenderer();
    ~TextRenderer();
    PangoContext* newContext();
    PangoLayout* layoutFor(Scaled& scaled, const std::string& text, const TextStyle& style, const Rect& rect);

    std::mutex mutex_;
    PangoFontMap* fontMap_;
    PangoContext* measureContext_;
    std::map<float, Scaled> scaled_;
};

}  // namespace kit
