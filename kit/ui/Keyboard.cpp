/*
 * Routes typing to the input that has focus. focused_ tracks its view weakly beside the raw
 * pointer input_, so input_ is used only after the view is found alive. The editing calls go
 * through firstResponder, which also wants the view in a window, and return false or nullopt when
 * it gives null.
 */
#include "kit/ui/Keyboard.h"

#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <string>

namespace kit {

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

TextInput* Keyboard::focusedInput() const {
    return focused_.expired() ? nullptr : input_;
}

std::shared_ptr<View> Keyboard::firstResponder() const {
    auto view = focused_.lock();
    return view && view->window() ? view : nullptr;
}

ReturnKeyType Keyboard::returnKeyType() const {
    return firstResponder() ? input_->returnKeyType() : ReturnKeyType::Default;
}

// Works from focused_ rather than firstResponder, so an input whose view has left its window can
// still be asked to resign.
bool Keyboard::endEditing(const View& view) {
    auto focused = focused_.lock();
    if (!focused || !focused->isDescendantOfView(&view)) return true;
    return input_->resignFirstResponder();
}

bool Keyboard::type(std::string_view text) {
    // Holding the view also keeps input_ valid while the text goes in.
    auto view = firstResponder();
    if (!view) return false;
    input_->insertText(std::string(text));
    return true;
}

bool Keyboard::deleteBackward() {
    auto view = firstResponder();
    if (!view) return false;
    input_->deleteBackward();
    return true;
}

bool Keyboard::pressReturn() {
    auto view = firstResponder();
    if (!view) return false;
    input_->insertReturn();
    return true;
}

bool Keyboard::moveCaret(TextInput::CaretMotion motion) {
    auto view = firstResponder();
    if (!view) return false;
    input_->moveCaret(motion);
    return true;
}

std::optional<std::string> Keyboard::copy() const {
    auto view = firstResponder();
    if (!view) return std::nullopt;
    return input_->text();
}

std::optional<std::string> Keyboard::cut() {
    auto view = firstResponder();
    if (!view) return std::nullopt;
    // Read before deleteAll, which removes the text to be returned.
    std::string text = input_->text();
    input_->deleteAll();
    return text;
}

}  // namespace kit
