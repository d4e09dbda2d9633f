#pragma once

#include "kit/ui/ScrollView.h"
#include "kit/ui/TextInput.h"

#include <memory>
#include <string>

namespace kit {

class TextViewDelegate;

// Several lines of text, editable unless told otherwise; the content inset keeps the text off the
// edges. A tap makes an editable text view the first responder; each edit by typing is put to the
// delegate and, once made, announced with TextDidChangeNotification (object: the text view).
class TextView : public ScrollView, public TextInput {
  public:
    static constexpr const char* TextDidChangeNotification = "UITextViewTextDidChangeNotification";

    TextView();
    explicit TextView(Rect frame);

    bool isEditable() const { return editable_; }
    // A text view that stops being editable gives the keyboard up.
    void setEditable(bool editable);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void willMoveToSuperview(View* newSuperview) override;

  protected:
    View& inputView() override { return *this; }
    bool canBecomeFirstResponder() const override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void insertReturn() override;
    void deleteAll() override;

  private:
    // A user's edit: asks the delegate, applies it, announces it.
    // False when the delegate refuses the change or there is none.
    bool replace(TextRange range, std::size_t byteStart, std::size_t byteLength,
                 const std::string& replacement);

    bool editable_ = true;
    std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace kit
