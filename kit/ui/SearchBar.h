#pragma once

#include "kit/ui/TextFieldDelegate.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class Button;
class Image;
class SearchBarBackground;
class SearchBarDelegate;
class TextField;

// A search field on a bar, with a cancel button while it is shown. Its subviews are laid out as the
// system version had them: below 7.0 the background view, the text field and the cancel button are
// direct subviews; from 7.0 the background and the text field lie in a container view, a direct
// subview, and the cancel button is a direct subview. The bar is its text field's delegate, so a
// subclass may override the text field callbacks (textFieldShouldClear).
class SearchBar : public View, public TextFieldDelegate {
  public:
    static constexpr float DefaultHeight = 44;

    SearchBar();
    explicit SearchBar(Rect frame);
    void init() override;

    std::string text() const;
    void setText(std::string text);
    std::string placeholder() const;
    void setPlaceholder(std::string placeholder);
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    bool showsCancelButton() const { return showsCancelButton_; }
    // Adds the cancel button as a direct subview, or takes it away; animated, the field makes room
    // for it in a short animation.
    virtual void setShowsCancelButton(bool show, bool animated);
    // Set (also to an empty picture), it replaces the bar's default backdrop.
    const std::shared_ptr<const Image>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<const Image> image);

    // The text field's.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // Escape presses the cancel button while the bar shows it.
    bool accessibilityPerformEscape() override;

    void layoutSubviews() override;

    void textFieldDidBeginEditing(TextField& textField) override;
    void textFieldDidEndEditing(TextField& textField) override;
    std::optional<bool> textFieldShouldClear(TextField& textField) override;
    std::optional<bool> textFieldShouldReturn(TextField& textField) override;

  private:
    void cancelButtonTapped();

    std::weak_ptr<SearchBarDelegate> delegate_;
    std::shared_ptr<View> container_;  // from 7.0
    std::shared_ptr<SearchBarBackground> background_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancelButton_;
    std::shared_ptr<const Image> backgroundImage_;
    bool showsCancelButton_ = false;
    InitCheck initCheck_{this};
};

}  // namespace kit
