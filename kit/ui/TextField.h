#pragma once

#include "kit/base/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/View.h"

#include <memory>
#include <string>

namespace kit {

class Image;
class TextFieldDelegate;

enum class TextBorderStyle { None, RoundedRect };
// When the clear button shows (and only while there is text).
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class ContentVerticalAlignment { Center, Top, Bottom };

// One line of editable text. A tap makes it the first responder (or, on its clear button, clears it);
// typing goes to the end of the text.
class TextField : public View, public TextInput {
  public:
    static constexpr float ClearButtonWidth = 30;

    TextField();
    explicit TextField(Rect frame);

    // Shown while the text is empty.
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(Color color) { placeholderColor_ = color; }
    TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(TextAlignment alignment) { textAlignment_ = alignment; }
    ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment) { verticalAlignment_ = alignment; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }
    // A picture stretched over the field behind the text.
    const std::shared_ptr<const Image>& background() const { return background_; }
    void setBackground(std::shared_ptr<const Image> image) { background_ = std::move(image); }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
    bool isClearButtonVisible() const;
    // Where the clear button sits, at the right edge.
    Rect clearButtonRect() const;

    bool isEditing() const { return isFirstResponder(); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void willMoveToSuperview(View* newSuperview) override;

  protected:
    View& inputView() override { return *this; }
    void didBeginEditing() override;
    void didEndEditing() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void insertReturn() override;

  private:
    void clear();

    std::string placeholder_;
    Color placeholderColor_ = Color::fromWhite(0.7f);
    TextAlignment textAlignment_ = TextAlignment::Left;
    // Centred, as the platform's own fields stand their text in a taller frame.
    ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    std::shared_ptr<const Image> background_;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace kit
