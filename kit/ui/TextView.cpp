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
    if (!editable) resignFirstResponder();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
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
    replace({utf16Length(this->text()), 0}, this->text().size(), 0, text);
}

void TextView::insertReturn() {
    insertText("\n");
}

void TextView::deleteBackward() {
    const std::string& text = this->text();
    std::size_t start = lastCharacterStart(text);
    std::size_t units = utf16Length(std::string_view(text).substr(start));
    replace({utf16Length(text) - units, units}, start, text.size() - start, "");
}

void TextView::replace(TextRange range, std::size_t byteStart, std::size_t byteLength,
                       const std::string& replacement) {
    auto keep = shared_from_this();
    if (auto d = delegate(); d && d->shouldChangeTextInRange(*this, range, replacement) == false) return;
    if (byteLength == 0 && replacement.empty()) return;
    editedText().replace(byteStart, byteLength, replacement);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, keep);
}

}  // namespace kit
