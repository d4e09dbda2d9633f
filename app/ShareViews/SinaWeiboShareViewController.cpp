/*
 * Runs one share from sign-in to the upload's outcome. checkLoginStatus() either shows the sheet
 * or starts the sign-in, whose callbacks lead to the sheet or to close(). Publishing closes the
 * sheet at once, and the answer arrives later in the request callbacks, so the object has to
 * outlive its visible sheet to report it. The views are built on the first showing and reused;
 * preShareImageURL_ and shareSuccess_ then decide whether the user's text is kept or written anew.
 * The nick, upload and follow requests share this one delegate and are told apart by the end of
 * their address.
 */
#include "ShareViews/SinaWeiboShareViewController.h"

#include "HTTPService/PingbackService.h"
#include "ShareViews/NavigationShareDetailViewController.h"
#include "ShareViews/SinaWeiboBinding.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "kit/base/Error.h"
#include "kit/base/Format.h"
#include "kit/base/Make.h"
#include "kit/base/Random.h"
#include "kit/base/Settings.h"
#include "kit/base/Text.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Touch.h"

namespace talvex {
namespace {

constexpr const char* kUploadPath = "statuses/upload.json";
constexpr const char* kFollowPath = "friendships/create.json";
constexpr const char* kOfficialAccount = "Talvex壁纸";
// Filled in this order: the picture's text, shareLink(), and the share number r_.
constexpr const char* kTemplate = "%@ #精美壁纸分享# @Talvex壁纸 %@?r=%i";
constexpr const char* kEmptyStatus = "#Talvex壁纸#";
constexpr const char* kFailed = "分享失败，请重试";

// False for a null request. The path must be the very end of the address, so a request with
// anything after the path would match no branch in the callbacks.
bool endsWith(const kit::SinaWeiboRequest* request, std::string_view path) {
    return request && request->url().ends_with(path);
}

std::string shareLink() {
    return kit::Settings::current().webSite() + "/proxy/ipro.php?f=dl&r=iPhone_share&w=sina&";
}

PingbackService& pingback() {
    return *PingbackService::sharedPingbackService();
}

}  // namespace

SinaWeiboShareViewController::~SinaWeiboShareViewController() {
    if (textObserver_) kit::NotificationCenter::defaultCenter().removeObserver(*textObserver_);
}

void SinaWeiboShareViewController::init() {
    kit::ViewController::init();
    sinaweibo_ = SinaWeiboBinding::makeClient(self<kit::SinaWeiboDelegate>());
    // A binding can be stored without its nick, for instance when the answer to an earlier request
    // never came; it is asked for again here.
    if (sinaweibo_->isLoggedIn() && !SinaWeiboBinding::hasNick())
        SinaWeiboBinding::requestNick(*sinaweibo_, self<kit::SinaWeiboRequestDelegate>());

    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    // As the recognizer's delegate, shouldReceiveTouch() decides which touches may reach
    // handleSingleTap().
    tap->setDelegate(self<kit::GestureRecognizerDelegate>());
    tap->addTarget(self<SinaWeiboShareViewController>(), &SinaWeiboShareViewController::handleSingleTap);
    view()->addGestureRecognizer(tap);

    textObserver_ = kit::NotificationCenter::defaultCenter().addObserver(
        self<SinaWeiboShareViewController>(), &SinaWeiboShareViewController::valueChanged,
        kit::TextView::TextDidChangeNotification);
    view()->setBackgroundColor(kit::Color::clear());
}

void SinaWeiboShareViewController::checkLoginStatus() {
    if (sinaweibo_->isLoggedIn()) {
        showLoginUI();
    } else {
        showLogoutUI();
    }
}

// There is no signed-out screen: the sign-in starts directly and comes back through
// sinaweiboDidLogIn() or one of the two callbacks that close the composer.
void SinaWeiboShareViewController::showLogoutUI() {
    loginButtonPressed();
}

void SinaWeiboShareViewController::loginButtonPressed() {
    sinaweibo_->logIn();
}

void SinaWeiboShareViewController::showLoginUI() {
    // A new number from 0 to 99999 for each showing; it reaches the text only if refreshSheet()
    // writes it anew.
    r_ = kit::Random::next() % 100000;
    if (!weibotTextfield_) {
        buildSheet();
    } else {
        refreshSheet();
    }
    // Called directly so that the counter and the share button match the text whether
    // refreshSheet() replaced it or kept it.
    valueChanged();
    view()->setAlpha(1);
    weibotTextfield_->becomeFirstResponder();
}

// Runs once, on the first showing, and takes its measures from the view's bounds at that moment.
// Subviews are added from back to front, so the backdrop has to come first.
void SinaWeiboShareViewController::buildSheet() {
    const float width = view()->bounds().width(), height = view()->bounds().height();
    const bool ios7 = kit::Device::currentDevice().fromSeven();
    const bool fourInch = height >= 568;

    if (ios7) {
        auto bar = kit::make<kit::Toolbar>(kit::Rect{0, 0, width, height});
        bar->setTranslucent(true);
        backdrop_ = bar;
    } else {
        backdrop_ = kit::make<kit::View>(kit::Rect{0, 0, width, height});
        backdrop_->setBackgroundColor(kit::Color::fromRGB(181, 181, 181));
        backdrop_->setAlpha(0.6f);
    }
    view()->addSubview(backdrop_);

    const kit::Rect text =
        ios7 ? kit::Rect{10, 81.5f, width - 20, 141.5f} : kit::Rect{10, 50, width - 20, 175};
    weibotTextfield_ = kit::make<kit::TextView>(text);
    weibotTextfield_->setBackgroundColor(kit::Color::fromWhite(1, 0));
    weibotTextfield_->setFont(kit::Font::fontWithName("Arial", 15));
    weibotTextfield_->setTextColor(kit::Color::fromRGB(20, 20, 20));
    view()->addSubview(weibotTextfield_);

    sharetopView_ = kit::make<NavigationShareDetailViewController>();
    sharetopView_->view()->setFrame({0, 0, width, ios7 ? 72 : 48.5f});
    sharetopView_->shareBtn()->addTarget(self<SinaWeiboShareViewController>(),
                                         &SinaWeiboShareViewController::postImageStatusButtonPressed,
                                         kit::ControlEventTouchUpInside);
    sharetopView_->backBtn()->addTarget(self<SinaWeiboShareViewController>(),
                                        &SinaWeiboShareViewController::closeWindow,
                                        kit::ControlEventTouchUpInside);
    sharetopView_->titleLabel()->setText("分享到新浪微博");
    view()->addSubview(sharetopView_->view());

    // The row's height is fixed, while the follow box is placed from the text's lower edge. With
    // the toolbar layout that edge is 81.5 + 141.5 = 223, so the box starts at 321 on a tall
    // screen (row at 319) and at 230 on a short one (row at 231).
    const float rowY = fourInch ? 319 : 231;
    strip_ = kit::make<kit::View>(kit::Rect{0, rowY, width, 33});
    strip_->setBackgroundColor(kit::Color::white());
    strip_->setAlpha(0.6f);
    view()->addSubview(strip_);

    separator_ = kit::make<kit::View>(kit::Rect{width - 48, rowY, 0.5f, 33});
    separator_->setBackgroundColor(kit::Color::black());
    separator_->setAlpha(0.4f);
    view()->addSubview(separator_);

    checkbox_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    checkbox_->setFrame({10, text.y() + text.height() + (fourInch ? 98 : 7), 140, 33});
    checkbox_->setImage(kit::Image::named("guanzhu_check"), kit::ControlStateNormal);
    checkbox_->setImage(kit::Image::named("guanzhu_check_checked"), kit::ControlStateSelected);
    checkbox_->addTarget(self<SinaWeiboShareViewController>(), &SinaWeiboShareViewController::checkboxClicked,
                         kit::ControlEventTouchUpInside);
    // Following is preselected on the first showing only; refreshSheet() leaves the box alone, so
    // a later showing keeps the user's last choice.
    checkbox_->setSelected(true);
    view()->addSubview(checkbox_);

    txtNum_label_ = kit::make<kit::Label>(kit::Rect{width - 115, rowY + 10, 100, 15});
    txtNum_label_->setText("140");
    txtNum_label_->setTextAlignment(kit::TextAlignment::Right);
    txtNum_label_->setTextColor(kit::Color::black());
    txtNum_label_->setBackgroundColor(kit::Color::clear());
    view()->addSubview(txtNum_label_);

    refreshSheet();
}

void SinaWeiboShareViewController::refreshSheet() {
    // The two texts are the placeholders for a failed and a running load; they are emptied so that
    // they are not published as the picture's description.
    if (!picinfo_ || *picinfo_ == "加载失败" || *picinfo_ == "加载中...") picinfo_ = "";
    // The user's edited text survives only if the picture is the one noted at the last close and
    // shareSuccess_ is false. Left with the back button and reopened on the same address, the
    // draft stays; on another address it is replaced. The last test covers a missing address,
    // since two empty optionals compare equal.
    if (shareSuccess_ || preShareImageURL_ != shareImageUrl_ || !preShareImageURL_)
        weibotTextfield_->setText(kit::format(kTemplate, *picinfo_, shareLink(), int(r_)));
}

void SinaWeiboShareViewController::valueChanged() {
    // The change notification can arrive before the sheet is built, when there is no counter or
    // share button to update.
    if (!weibotTextfield_) return;
    const int length = int(kit::utf16Length(weibotTextfield_->text()));
    txtNum_label_->setText(kit::format("%i", kLongestText - length));
    // A text of exactly 140 units shows 0 in black and can be published; 141 shows -1 in red and
    // disables the button. A character outside the basic plane, such as most emoji, counts as two.
    const bool fits = length <= kLongestText;
    sharetopView_->shareBtn()->setEnabled(fits);
    txtNum_label_->setTextColor(fits ? kit::Color::black() : kit::Color::red());
}

void SinaWeiboShareViewController::postImageStatusButtonPressed() {
    pingback().doPingback_sharepublish(picid_);
    std::string status = weibotTextfield_ ? weibotTextfield_->text() : "";
    // A text of nothing but spaces and line breaks is replaced too, not just an empty one.
    if (isEmptyOrNull(status)) status = kEmptyStatus;
    if (shareImage_) {
        WallpaperKWProgressHUD::showWithStatus("分享中...", kit::ProgressHUDMaskTypeBlack);
        // Set before the request goes out, so that accessTokenInvalidOrExpired() can tell that a
        // waiting upload has to be ended.
        uploading_ = true;
        kit::SinaWeiboParam picture = shareImage_;
        // The downloaded bytes only take the image's place; without shareImage_ nothing is
        // uploaded, even if bytes are set.
        if (shareImageData_) picture = kit::EncodedPicture{*shareImageData_};
        sinaweibo_->requestWithURL(kUploadPath, {{"status", status}, {"pic", std::move(picture)}}, "POST",
                                   self<kit::SinaWeiboRequestDelegate>());
    } else {
        // Nothing to post without the picture.
        WallpaperKWProgressHUD::showErrorWithStatus(kFailed);
    }
    // Noted on both paths before closing, so the next refreshSheet() can tell whether the picture
    // has changed.
    preShareImageURL_ = shareImageUrl_;
    close();
}

bool SinaWeiboShareViewController::accessibilityPerformEscape() {
    sharetopView_->backBtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    return true;
}

void SinaWeiboShareViewController::closeWindow() {
    pingback().doPingback_shareclose(picid_);
    preShareImageURL_ = shareImageUrl_;
    // Clearing this lets the draft stay for the next showing of the same picture, even after an
    // earlier successful upload.
    shareSuccess_ = false;
    close();
}

// The common end of publishing, the back button and a sign-in that failed or was cancelled. In the
// last two cases the sheet may never have been built, hence the check on the text view.
void SinaWeiboShareViewController::close() {
    // The keyboard goes with the sheet, and does not come back with a later sign-in page.
    if (weibotTextfield_) weibotTextfield_->resignFirstResponder();
    if (auto delegate = this->delegate()) delegate->SinaWeiboShareViewControllerCloseBtnClicked();
    view()->removeFromSuperview();
}

void SinaWeiboShareViewController::checkboxClicked() {
    checkbox_->setSelected(!checkbox_->isSelected());
    // The box is already switched here, so only unticking it is reported.
    if (!checkbox_->isSelected()) pingback().doPingback_shareattentioncancel(picid_);
}

void SinaWeiboShareViewController::handleSingleTap(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() == 1 && weibotTextfield_) weibotTextfield_->resignFirstResponder();
}

std::optional<bool> SinaWeiboShareViewController::shouldReceiveTouch(kit::GestureRecognizer&,
                                                                     kit::Touch& touch) {
    auto view = touch.view();
    // Buttons keep their own taps, and so does the share text: a tap there places the caret and must
    // not take the keyboard away, or the text could not be edited again once the keyboard is down.
    if (std::dynamic_pointer_cast<kit::Button>(view)) return false;
    return !(view && weibotTextfield_ && view->isDescendantOfView(weibotTextfield_.get()));
}

bool SinaWeiboShareViewController::isEmptyOrNull(const std::optional<std::string>& text) {
    return !text || kit::trimWhitespaceAndNewlines(*text).empty();
}

void SinaWeiboShareViewController::storeAuthData() {
    SinaWeiboBinding::store(*sinaweibo_);
}

void SinaWeiboShareViewController::removeAuthData() {
    SinaWeiboBinding::remove();
}

// The client already holds the new credentials here, which the nick request and the store both
// need. The nick is asked for even if one is stored, and the answer replaces it.
void SinaWeiboShareViewController::sinaweiboDidLogIn(kit::SinaWeibo& sinaweibo) {
    SinaWeiboBinding::requestNick(sinaweibo, self<kit::SinaWeiboRequestDelegate>());
    showLoginUI();
    storeAuthData();
}

void SinaWeiboShareViewController::sinaweiboLogInDidCancel(kit::SinaWeibo&) {
    close();
}

void SinaWeiboShareViewController::logInDidFailWithError(kit::SinaWeibo&, const kit::Error&) {
    close();
}

// Clears both the store and the client, then ends a waiting upload so that its progress display
// does not stay up. If only a nick or follow request was rejected, uploading_ is false and no
// error is shown.
void SinaWeiboShareViewController::accessTokenInvalidOrExpired(kit::SinaWeibo& sinaweibo, const kit::Error&) {
    removeAuthData();
    SinaWeiboBinding::wipeCredentials(sinaweibo);
    if (uploading_) uploadEnded(kFailed);
}

void SinaWeiboShareViewController::didFinishLoadingWithResult(kit::SinaWeiboRequest* request,
                                                              const kit::Value& result) {
    if (endsWith(request, SinaWeiboBinding::kNickPath)) {
        SinaWeiboBinding::storeNick(*sinaweibo_, result);
    } else if (endsWith(request, kUploadPath)) {
        uploading_ = false;
        // Makes the next showing write a fresh text, even for the same picture.
        shareSuccess_ = true;
        WallpaperKWProgressHUD::showSuccessWithStatus("分享成功");
        // The box is read when the upload has succeeded, not when the button was pressed; a failed
        // upload never leads to a follow. The follow's own answer matches neither branch and is
        // ignored.
        if (checkbox_ && checkbox_->isSelected())
            sinaweibo_->requestWithURL(kFollowPath, {{"screen_name", std::string(kOfficialAccount)}}, "POST",
                                       self<kit::SinaWeiboRequestDelegate>());
    }
}

void SinaWeiboShareViewController::didFailWithError(kit::SinaWeiboRequest* request, const kit::Error& error) {
    // Failed nick and follow requests stay silent, as the user is waiting only for the upload.
    if (!endsWith(request, kUploadPath)) return;
    uploadEnded(error.code == kRepeatedContent ? "分享失败,不可以重复分享同样的内容" : kFailed);
}

void SinaWeiboShareViewController::uploadEnded(const std::string& errorText) {
    uploading_ = false;
    WallpaperKWProgressHUD::showErrorWithStatus(errorText);
}

}  // namespace talvex
