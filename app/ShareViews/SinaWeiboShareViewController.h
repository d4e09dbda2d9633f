#pragma once

#include "ShareViews/SinaWeiboShareViewControllerDelegate.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/sdk/SinaWeiboDelegate.h"
#include "kit/sdk/SinaWeiboRequestDelegate.h"
#include "kit/ui/GestureRecognizerDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class GestureRecognizer;
class Label;
class SinaWeibo;
class TextView;
class View;
}  // namespace kit

namespace talvex {

class NavigationShareDetailViewController;

// The microblog share composer, laid by the full-screen browser over its own view: without a stored
// binding it first sends the user through the sign-in; with one it shows a translucent sheet with the
// prepared share text, a follow box and a counter of the characters left. Publishing uploads the
// picture with the text and may follow the program's own account; the HUD shows the outcome. Every
// close is told to the delegate.
class SinaWeiboShareViewController : public kit::ViewController,
                                     public kit::SinaWeiboDelegate,
                                     public kit::SinaWeiboRequestDelegate,
                                     public kit::GestureRecognizerDelegate {
  public:
    static constexpr int kLongestText = 140;  // UTF-16 code units
    static constexpr int kRepeatedContent = 20019;

    ~SinaWeiboShareViewController() override;
    void init() override;

    std::shared_ptr<SinaWeiboShareViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SinaWeiboShareViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<const kit::Image>& shareImage() const { return shareImage_; }
    void setShareImage(std::shared_ptr<const kit::Image> image) { shareImage_ = std::move(image); }
    // The picture's downloaded bytes, uploaded in place of the image when it was decoded smaller.
    const std::optional<std::string>& shareImageData() const { return shareImageData_; }
    void setShareImageData(std::optional<std::string> bytes) { shareImageData_ = std::move(bytes); }
    const std::optional<std::string>& shareImageUrl() const { return shareImageUrl_; }
    void setShareImageUrl(std::optional<std::string> url) { shareImageUrl_ = std::move(url); }
    const std::optional<std::string>& picid() const { return picid_; }
    void setPicid(std::optional<std::string> picid) { picid_ = std::move(picid); }
    const std::optional<std::string>& picinfo() const { return picinfo_; }
    void setPicinfo(std::optional<std::string> picinfo) { picinfo_ = std::move(picinfo); }

    // Shows the sheet when the client is logged in, otherwise starts the sign-in.
    void checkLoginStatus();
    void showLoginUI();
    void showLogoutUI();
    void loginButtonPressed();
    void postImageStatusButtonPressed();
    void closeWindow();
    // Escape presses the back button.
    bool accessibilityPerformEscape() override;
    void checkboxClicked();
    void valueChanged();
    void handleSingleTap(kit::GestureRecognizer& recognizer);
    static bool isEmptyOrNull(const std::optional<std::string>& text);
    void storeAuthData();
    void removeAuthData();

    void sinaweiboDidLogIn(kit::SinaWeibo& sinaweibo) override;
    void sinaweiboLogInDidCancel(kit::SinaWeibo& sinaweibo) override;
    void logInDidFailWithError(kit::SinaWeibo& sinaweibo, const kit::Error& error) override;
    void accessTokenInvalidOrExpired(kit::SinaWeibo& sinaweibo, const kit::Error& error) override;
    void didFinishLoadingWithResult(kit::SinaWeiboRequest* request, const kit::Value& result) override;
    void didFailWithError(kit::SinaWeiboRequest* request, const kit::Error& error) override;
    // False on a button and on the share text, which keep their own taps.
    std::optional<bool> shouldReceiveTouch(kit::GestureRecognizer& recognizer, kit::Touch& touch) override;

    const std::shared_ptr<kit::SinaWeibo>& sinaweibo() const { return sinaweibo_; }
    const std::shared_ptr<kit::TextView>& weibotTextfield() const { return weibotTextfield_; }
    const std::shared_ptr<NavigationShareDetailViewController>& sharetopView() const { return sharetopView_; }
    const std::shared_ptr<kit::Button>& checkbox() const { return checkbox_; }
    const std::shared_ptr<kit::Label>& txtNum_label() const { return txtNum_label_; }
    const std::shared_ptr<kit::View>& strip() const { return strip_; }
    const std::shared_ptr<kit::View>& separator() const { return separator_; }
    const std::shared_ptr<kit::View>& backdrop() const { return backdrop_; }
    bool shareSuccess() const { return shareSuccess_; }

  private:
    void buildSheet();
    void refreshSheet();
    void close();
    void uploadEnded(const std::string& errorText);

    std::weak_ptr<SinaWeiboShareViewControllerDelegate> delegate_;
    std::shared_ptr<const kit::Image> shareImage_;
    std::optional<std::string> shareImageData_;
    std::optional<std::string> shareImageUrl_, picid_, picinfo_;

    std::shared_ptr<kit::SinaWeibo> sinaweibo_;
    std::shared_ptr<kit::TextView> weibotTextfield_;
    std::shared_ptr<NavigationShareDetailViewController> sharetopView_;
    std::shared_ptr<kit::Button> checkbox_;
    std::shared_ptr<kit::Label> txtNum_label_;
    std::shared_ptr<kit::View> backdrop_, strip_, separator_;
    std::optional<std::string> preShareImageURL_;
    bool shareSuccess_ = false;
    // The share number of the text being prepared.
    unsigned r_ = 0;
    // An upload published and neither finished nor failed.
    bool uploading_ = false;
    std::optional<kit::NotificationCenter::Token> textObserver_;
};

}  // namespace talvex
