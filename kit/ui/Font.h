#pragma once

#include "kit/base/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

// A face at a size. Only the faces the phone had exist: the system font and its bold, "Arial",
// "Helvetica", "Helvetica Neue" and their bold and italic variants, each drawn with an installed
// family (familyName). A face by a name the phone did not have is no font (fontWithName gives null), so a
// label asked to use it keeps its default font.
class Font {
    struct Private {
        explicit Private() = default;
    };

  public:
    static std::shared_ptr<const Font> systemFontOfSize(float size);
    static std::shared_ptr<const Font> boldSystemFontOfSize(float size);
    static std::shared_ptr<const Font> fontWithName(const std::string& name, float size);

    const std::string& fontName() const { return name_; }
    // The installed family that draws it.
    const std::string& familyName() const { return family_; }
    float pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    float lineHeight() const;

    // The size of text on one line. The painter installs a measurer with the real metrics; until then
    // an estimate by character widths serves.
    Size sizeOfText(const std::string& text) const;
    using Measurer = std::function<Size(const Font& font, const std::string& text)>;
    static void setTextMeasurer(Measurer measurer);

    Font(Private, std::string name, std::string family, float size, bool bold, bool italic);

  private:
    std::string name_;
    std::string family_;
    float size_;
    bool bold_;
    bool italic_;
};

}  // namespace kit
