#pragma once

#include <optional>

namespace kit {

class TextField;

// What a text field tells and asks its delegate.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;

    virtual void textFieldDidBeginEditing(TextField& /*textField*/) {}
    virtual void textFieldDidEndEditing(TextField& /*textField*/) {}
    // The clear button was tapped: false keeps the text; no answer clears it.
    virtual std::optional<bool> textFieldShouldClear(TextField& /*textField*/) { return {}; }
    // The return key was pressed. The answer changes nothing: the field keeps the keyboard unless the
    // delegate makes it resign.
    virtual std::optional<bool> textFieldShouldReturn(TextField& /*textField*/) { return {}; }
};

}  // namespace kit
