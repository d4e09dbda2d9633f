/*
 * Runs a multi-line text view whose edits by typing all pass through replace(). The insert and
 * delete methods work out the same stretch twice, in UTF-16 units for the delegate and in bytes
 * for the stored string, and move the caret only if replace() reports a change. Touches only start
 * editing here; scrolling is left to the base class.
 */
#include "kit/ui/TextView.h"

#include "kit/base/Text.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/ui/TextViewDelegate.h"
#include "kit/ui/Touch.h"

#include <string_view>

namespace kit {

TextView::TextView() = default;

TextView::TextView(Rect frame) : ScrollView(frame) {}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // editable_ is already false here, so code run by the end of editing cannot take the keyboard
    // back.
    if (!editable) resignFirstResponder();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
    // The base class needs its own copy for the scroll callbacks, and must get it before the move
    // below empties the argument.
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
}

bool TextView::canBecomeFirstResponder() const {
    return editable_ && TextInput::canBecomeFirstResponder();
}

// Touches end here: a tap starts editing; drags belong to the scroll view's pan.

void TextView::touchesBegan(const Touches&) {}

void TextView::touchesMoved(const Touches&) {}

void TextView::touchesEnded(const Touches& touches) {
    if (touches.size() != 1 || !bounds().contains(touches.front()->locationInView(this))) return;
    becomeFirstResponder();
}

void TextView::touchesCancelled(const Touches&) {}

void TextView::willMoveToSuperview(View* newSuperview) {
    if (!newSuperview) resignFirstResponder();
    ScrollView::willMoveToSuperview(newSuperview);
}

// Editing.

void TextView::insertText(const std::string& text) {
    std::size_t at = caret();
    if (replace({utf16Length(std::string_view(this->text()).substr(0, at)), 0}, at, 0, text))
        setCaret(at + text.size());
}

void TextView::insertReturn() {
    insertText("\n");
}

void TextView::deleteBackward() {
    std::string_view before = std::string_view(text()).substr(0, caret());
    std::size_t start = lastCharacterStart(before);
    // For "a😀" with the caret at the end, start is byte 1 and units is 2: the delegate hears of
    // range {1, 2} while 4 bytes are removed.
    std::size_t units = utf16Length(before.substr(start));
    if (replace({utf16Length(before) - units, units}, start, before.size() - start, "")) setCaret(start);
}

void TextView::deleteAll() {
    if (replace({0, utf16Length(text())}, 0, text().size(), "")) setCaret(0);
}

bool TextView::replace(TextRange range, std::size_t byteStart, std::size_t byteLength,
                       const std::string& replacement) {
    auto keep = shared_from_this();
    if (auto d = delegate(); d && d->shouldChangeTextInRange(*this, range, replacement) == false)
        return false;
    // Backspace at the very start gets this far: the delegate has been asked, but nothing changes
    // and nothing is announced.
    if (byteLength == 0 && replacement.empty()) return false;
    editedText().replace(byteStart, byteLength, replacement);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, keep);
    return true;
}

}  // namespace kit
