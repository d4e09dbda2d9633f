/*
 * Runs a single-line text field: a lone finger lifting inside it either clears the text or starts
 * editing, and typed text then goes in at the caret kept by TextInput. The delegate is held weakly
 * and looked up for each call, so a field without one still works. It is asked before the clear
 * button empties the text, but not before typing or deleting.
 */
#include "kit/ui/TextField.h"

#include "kit/ui/TextFieldDelegate.h"
#include "kit/ui/Touch.h"

namespace kit {

TextField::TextField() = default;

TextField::TextField(Rect frame) : View(frame) {}

bool TextField::isClearButtonVisible() const {
    // Empty text wins over the mode, so even Always shows no button then.
    if (text().empty()) return false;
    switch (clearButtonMode_) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

Rect TextField::clearButtonRect() const {
    Rect b = bounds();
    return {b.maxX() - ClearButtonWidth, b.minY(), ClearButtonWidth, b.height()};
}

// Touches end here: a field does not pass them on.

void TextField::touchesBegan(const Touches&) {}

void TextField::touchesMoved(const Touches&) {}

void TextField::touchesEnded(const Touches& touches) {
    if (touches.size() != 1) return;
    Point point = touches.front()->locationInView(this);
    if (!bounds().contains(point)) return;
    // The calls below can reach delegate code that lets go of the field; this reference keeps it
    // alive until they return.
    auto keep = shared_from_this();
    if (isClearButtonVisible() && clearButtonRect().contains(point)) {
        clear();
        return;
    }
    becomeFirstResponder();
}

void TextField::touchesCancelled(const Touches&) {}

void TextField::clear() {
    auto d = delegate();
    // An empty optional does not equal false, so only an explicit false keeps the text.
    if (d && d->textFieldShouldClear(*this) == false) return;
    editedText().clear();
}

void TextField::willMoveToSuperview(View* newSuperview) {
    // A field taken out of its superview must not go on holding the keyboard.
    if (!newSuperview) resignFirstResponder();
    View::willMoveToSuperview(newSuperview);
}

// Editing.

void TextField::didBeginEditing() {
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
}

void TextField::didEndEditing() {
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
}

void TextField::insertText(const std::string& text) {
    // One line: line breaks do not enter the field.
    std::string line;
    for (char c : text)
        if (c != '\n' && c != '\r') line.push_back(c);
    // Read before the insertion, as the new caret is counted from the old one.
    std::size_t at = caret();
    editedText().insert(at, line);
    setCaret(at + line.size());
}

void TextField::deleteBackward() {
    std::size_t at = caret();
    // Bytes, not characters: with "né" and the caret at 3, start is 1, so both bytes of the é go
    // and the caret lands on 1. At the start of the text nothing is erased.
    std::size_t start = lastCharacterStart(std::string_view(text()).substr(0, at));
    editedText().erase(start, at - start);
    setCaret(start);
}

void TextField::deleteAll() {
    setText("");
}

void TextField::insertReturn() {
    if (auto d = delegate()) d->textFieldShouldReturn(*this);
}

}  // namespace kit
