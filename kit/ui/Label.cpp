/*
 * Gives each label a font from construction on and turns its touch handling off.
 */
#include "kit/ui/Label.h"

#include "kit/ui/Font.h"

namespace kit {
namespace {

constexpr float kDefaultFontSize = 17;

}  // namespace

Label::Label() : font_(Font::systemFontOfSize(kDefaultFontSize)) {
    setUserInteractionEnabled(false);
}

Label::Label(Rect frame) : View(frame), font_(Font::systemFontOfSize(kDefaultFontSize)) {
    setUserInteractionEnabled(false);
}

// Null brings back the default font, so this never stores a null.
void Label::setFont(std::shared_ptr<const Font> font) {
    font_ = font ? std::move(font) : Font::systemFontOfSize(kDefaultFontSize);
}

}  // namespace kit
