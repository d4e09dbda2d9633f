#pragma once

#include "kit/base/Color.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class Font;
class View;

// The label of the keyboard's return key while an input has it.
enum class ReturnKeyType { Default, Search };

// A stretch of text in UTF-16 code units, as edits are counted.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// A view that takes typing while it is the first responder (text fields, text views), and the text it
// holds with its font and colour. One input at a time has the keyboard (Keyboard): becoming first
// responder takes it from the input that has it, which ends its editing first.
class TextInput {
  public:
    virtual ~TextInput() = default;

    const std::string& text() const { return text_; }
    // By code: no delegate question and no notification. The caret goes to the end.
    void setText(std::string text) {
        text_ = std::move(text);
        caret_.reset();
    }
    // Where typing goes: a byte offset into text() at the start of a character (the end by default).
    std::size_t caret() const;
    // Moves the caret one character left or right, or to the start or end of the text.
    enum class CaretMotion { Left, Right, Start, End };
    void moveCaret(CaretMotion motion);
    // The system font at 17 points until another is set; setting none keeps that default.
    const std::shared_ptr<const Font>& font() const { return font_; }
    void setFont(std::shared_ptr<const Font> font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }

    // False when the input cannot edit now: not in a window, hidden, not taking touches, or refusing.
    bool becomeFirstResponder();
    // Gives the keyboard up, ending the editing; true also when the input did not have it.
    bool resignFirstResponder();
    bool isFirstResponder() const;

    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }

  protected:
    TextInput();
    // The text, for typing to change.
    std::string& editedText() { return text_; }
    // The view that is this input.
    virtual View& inputView() = 0;
    const View& inputView() const { return const_cast<TextInput*>(this)->inputView(); }
    virtual bool canBecomeFirstResponder() const;
    virtual void didBeginEditing() {}
    virtual void didEndEditing() {}

    // Typing while the input has the keyboard, at the caret.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void insertReturn() = 0;
    // Removes the whole text as an edit (a cut).
    virtual void deleteAll() = 0;

    // For edits: the caret now stands at offset.
    void setCaret(std::size_t offset) { caret_ = offset; }
    // Where in text (UTF-8) the last character before end starts; 0 for none.
    static std::size_t lastCharacterStart(std::string_view text);

  private:
    friend class Keyboard;
    std::string text_;
    // None: at the end of the text, however it changes.
    std::optional<std::size_t> caret_;
    std::shared_ptr<const Font> font_;
    Color textColor_ = Color::black();
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
};

}  // namespace kit
