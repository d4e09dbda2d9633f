#pragma once

#include "SettingView/FeedbackView/FeedbackNavigationView/FeedbackNavigationViewControllerDelegrate.h"
#include "SettingView/SettingViewNavigationViewControllerDelegate.h"
#include "WallpaperModel/WallpaperModelDelegrate.h"
#include "kit/ui/AlertViewDelegate.h"
#include "kit/ui/TextFieldDelegate.h"
#include "kit/ui/TextViewDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class GestureRecognizer;
class ScrollView;
class TextField;
class TextView;
class View;
}  // namespace kit

namespace talvex {

class FeedbackNavigationViewController;
class WallpaperModel;

// The feedback form: a free text and an optional contact, sent to the ping server as one GET whose
// values are escaped as GB 18030 query components. A successful send closes the form.
class FeedbackViewController : public kit::ViewController,
                               public FeedbackNavigationViewControllerDelegrate,
                               public SettingViewNavigationViewControllerDelegate,
                               public kit::TextViewDelegate,
                               public kit::TextFieldDelegate,
                               public kit::AlertViewDelegate,
                               public WallpaperModelDelegrate {
  public:
    static constexpr int kMissingContactAlertTag = 0;
    static constexpr double kBlankTextDelay = 0.5;
    // Where the contact field's editing scrolls the content.
    static constexpr float kContactOffset = 200;

    void init() override;

    static bool isEmptyOrNull(const std::optional<std::string>& text);

    void sendBtnOnClick() override;
    void backBtnOnClick() override;
    // Escape presses the back button.
    bool accessibilityPerformEscape() override;
    void sendBtnOnClickWithoutFeedback();
    void feedbackSendOut();
    void clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) override;

    std::optional<bool> shouldChangeTextInRange(kit::TextView& textView, kit::TextRange range,
                                                const std::string& replacementText) override;
    void textFieldDidBeginEditing(kit::TextField& textField) override;
    void textFieldDidEndEditing(kit::TextField& textField) override;
    void viewTapped(kit::GestureRecognizer& recognizer);

    const std::shared_ptr<kit::ScrollView>& mainScrollView() const { return mainScrollView_; }
    const std::shared_ptr<kit::View>& myContentView() const { return myContentView_; }
    const std::shared_ptr<kit::TextView>& myTextfield() const { return myTextfield_; }
    const std::shared_ptr<kit::TextField>& labeltext() const { return labeltext_; }
    const std::shared_ptr<kit::TextField>& myPhonenumTextfield() const { return myPhonenumTextfield_; }
    const std::shared_ptr<FeedbackNavigationViewController>& feedbackNVC() const { return feedbackNVC_; }

    void WallpaperModelSendFeedbackComplete() override;
    void WallpaperModelSendFeedbackError() override;

  private:
    std::shared_ptr<kit::ScrollView> mainScrollView_;
    std::shared_ptr<kit::View> myContentView_;
    std::shared_ptr<kit::TextView> myTextfield_;
    std::shared_ptr<kit::TextField> labeltext_;
    std::shared_ptr<kit::TextField> myPhonenumTextfield_;
    std::shared_ptr<FeedbackNavigationViewController> feedbackNVC_;
    std::shared_ptr<WallpaperModel> wallpaperModel_;
    bool closed_ = false;  // an answer that comes later shows its message and leaves the form alone
};

}  // namespace talvex
