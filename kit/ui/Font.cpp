#include "kit/ui/Font.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace kit {
namespace {

// The faces the phone had that the screens ask for by name, and the installed family that draws them.
struct Face {
    std::string_view name;
    bool bold;
    bool italic;
};

// Arial and Helvetica are drawn with Liberation Sans, the system font with WenQuanYi Micro Hei, which
// also carries the Chinese texts (the program's pinned font configuration holds both).
constexpr const char* kFamily = "Liberation Sans";
constexpr const char* kSystemFamily = "WenQuanYi Micro Hei";

constexpr Face kFaces[] = {
    {"Helvetica", false, false},
    {"Helvetica-Bold", true, false},
    {"Helvetica-Oblique", false, true},
    {"Helvetica-BoldOblique", true, true},
    {"HelveticaNeue", false, false},
    {"HelveticaNeue-Bold", true, false},
    {"HelveticaNeue-Italic", false, true},
    {"HelveticaNeue-BoldItalic", true, true},
    {"Arial", false, false},
    {"ArialMT", false, false},
    {"Arial-BoldMT", true, false},
    {"Arial-ItalicMT", false, true},
    {"Arial-BoldItalicMT", true, true},
};

Font::Measurer& measurer() {
    static Font::Measurer m;
    return m;
}

// Widths by character class when no real metrics are installed: Latin narrow, the rest square.
Size estimate(const Font& font, const std::string& text) {
    float width = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        width += font.pointSize() * (lead < 0x80 ? 0.55f : 1.0f);
        i += length;
    }
    return {std::ceil(width), std::ceil(font.lineHeight())};
}

}  // namespace

Font::Font(Private, std::string name, std::string family, float size, bool bold, bool italic)
    : name_(std::move(name)), family_(std::move(family)), size_(size), bold_(bold), italic_(italic) {}

std::shared_ptr<const Font> Font::systemFontOfSize(float size) {
    return std::make_shared<const Font>(Private(), "Helvetica", kSystemFamily, size, false, false);
}

std::shared_ptr<const Font> Font::boldSystemFontOfSize(float size) {
    return std::make_shared<const Font>(Private(), "Helvetica-Bold", kSystemFamily, size, true, false);
}

std::shared_ptr<const Font> Font::fontWithName(const std::string& name, float size) {
    if (size <= 0) return nullptr;
    for (const auto& face : kFaces)
        if (face.name == name)
            return std::make_shared<const Font>(Private(), name, kFamily, size, face.bold, face.italic);
    return nullptr;
}

float Font::lineHeight() const {
    return size_ * 1.2f;
}

Size Font::sizeOfText(const std::string& text) const {
    if (measurer()) return measurer()(*this, text);
    return estimate(*this, text);
}

void Font::setTextMeasurer(Measurer m) {
    measurer() = std::move(m);
}

}  // namespace kit
