#pragma once

#include "kit/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class View;

// The one on-screen keyboard, as a state: up while an input in a window is first responder, with that
// input's return key. Typing comes from the host (its keyboard and input method) in the program and
// from tests, through type, deleteBackward and pressReturn. Main thread only.
class Keyboard {
  public:
    static Keyboard& shared();

    // The view of the input that has the keyboard; none while the keyboard is down.
    std::shared_ptr<View> firstResponder() const;
    bool isVisible() const { return firstResponder() != nullptr; }
    ReturnKeyType returnKeyType() const;

    // Makes the input editing in view (view itself or one inside it) give the keyboard up. True when
    // nothing in view edits afterwards.
    bool endEditing(const View& view);

    // Typing into the input that has the keyboard; false when the keyboard is down.
    bool type(std::string_view text);
    bool deleteBackward();
    bool pressReturn();
    bool moveCaret(TextInput::CaretMotion motion);
    // The text of the input that has the keyboard (a copy); a cut also removes it, as an edit. None
    // when the keyboard is down.
    std::optional<std::string> copy() const;
    std::optional<std::string> cut();

  private:
    friend class TextInput;
    Keyboard() = default;
    TextInput* focusedInput() const;

    std::weak_ptr<View> focused_;
    TextInput* input_ = nullptr;  // the input of focused_, valid while focused_ lives
};

}  // namespace kit
