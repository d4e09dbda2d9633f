/*
 * Keeps the text, font and caret shared by editable views, and hands the single keyboard focus
 * from one input to the next. The focus itself lives in the shared Keyboard, so isFirstResponder()
 * compares against that and no flag here can go stale. Caret positions are byte offsets into
 * UTF-8, and the caret code steps over continuation bytes to stay on character starts.
 */
#include "kit/ui/TextInput.h"

#include "kit/ui/Font.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

constexpr float kDefaultFontSize = 17;

}  // namespace

TextInput::TextInput() : font_(Font::systemFontOfSize(kDefaultFontSize)) {}

void TextInput::setFont(std::shared_ptr<const Font> font) {
    font_ = font ? std::move(font) : Font::systemFontOfSize(kDefaultFontSize);
}

bool TextInput::canBecomeFirstResponder() const {
    const View& view = inputView();
    return view.window() && !view.isHidden() && view.isUserInteractionEnabled();
}

bool TextInput::isFirstResponder() const {
    Keyboard& keyboard = Keyboard::shared();
    return keyboard.focusedInput() == this;
}

bool TextInput::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = inputView().shared_from_this();
    Keyboard& keyboard = Keyboard::shared();
    if (TextInput* current = keyboard.focusedInput()) {
        // The old input's end-of-editing callback may drop its last owner, so it is held until
        // resigning is done.
        auto keepCurrent = current->inputView().shared_from_this();
        current->resignFirstResponder();
    }
    keyboard.focused_ = std::static_pointer_cast<View>(keep);
    keyboard.input_ = this;
    // Comes after the focus is recorded, so the callback already sees this input as first
    // responder.
    didBeginEditing();
    return true;
}

bool TextInput::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    Keyboard& keyboard = Keyboard::shared();
    keyboard.focused_.reset();
    keyboard.input_ = nullptr;
    // The focus is cleared first: the callback sees editing as over, and a nested resign returns
    // at once.
    didEndEditing();
    return true;
}

std::size_t TextInput::caret() const {
    if (!caret_ || *caret_ >= text_.size()) return text_.size();
    // The text changed under it by code: back to the start of the character it falls in.
    std::size_t at = *caret_;
    while (at > 0 && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) --at;
    return at;
}

void TextInput::moveCaret(CaretMotion motion) {
    std::size_t at = caret();
    switch (motion) {
        case CaretMotion::Left:
            at = lastCharacterStart(std::string_view(text_).substr(0, at));
            break;
        case CaretMotion::Right:
            if (at < text_.size()) ++at;
            while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) ++at;
            break;
        case CaretMotion::Start:
            at = 0;
            break;
        case CaretMotion::End:
            // Unset rather than set to the current size, so the caret follows the end as the text
            // grows.
            caret_.reset();
            return;
    }
    caret_ = at;
}

std::size_t TextInput::lastCharacterStart(std::string_view text) {
    std::size_t start = text.size();
    // Back over continuation bytes to the lead byte of the last character.
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    // For "aé" (3 bytes) the loop stops at 2, just after the lead byte, and the result is 1. Empty
    // text gives 0.
    return start > 0 ? start - 1 : 0;
}

}  // namespace kit
