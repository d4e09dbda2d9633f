/*
 * Builds the feedback form, checks its two fields and passes them to the wallpaper model, whose
 * answer comes back through the delegate methods. Send first requires a text, then asks about a
 * missing contact, and only then reaches feedbackSendOut. A plain text field laid over the text
 * view serves as its placeholder, and the editing callbacks show and hide it by hand. Success and
 * the back button leave by the same method, and closed_ keeps a late answer from leaving twice.
 */
#include "SettingView/FeedbackView/FeedbackViewController.h"

#include "HTTPService/PingbackService.h"
#include "SettingView/FeedbackView/FeedbackNavigationView/FeedbackNavigationViewController.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/Make.h"
#include "kit/base/Text.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace talvex {
namespace {

void addPicture(kit::View& view, const std::string& name, kit::Rect frame) {
    auto picture = kit::make<kit::ImageView>(frame);
    picture->setImage(kit::Image::named(name));
    view.addSubview(picture);
}

void giveBorder(kit::View& view) {
    view.layer().setBorderWidth(1);
    view.layer().setBorderColor(kit::Color::gray());
    view.layer().setCornerRadius(4);
}

}  // namespace

bool FeedbackViewController::isEmptyOrNull(const std::optional<std::string>& text) {
    // Text of nothing but spaces and line breaks counts as empty too, so " \n" gives true. The
    // missing value is tested first because the trim dereferences the optional.
    return !text || kit::trimWhitespaceAndNewlines(*text).empty();
}

void FeedbackViewController::init() {
    ViewController::init();
    wallpaperModel_ = kit::make<WallpaperModel>();
    // Set before any send can happen, since the outcome of a request is reported only through this
    // delegate.
    wallpaperModel_->setDelegrate(self<WallpaperModelDelegrate>());
    const bool system7 = kit::Device::currentDevice().fromSeven();
    const float width = view()->frame().width();
    const float height = view()->frame().height();

    mainScrollView_ = kit::make<kit::ScrollView>(kit::Rect{0, 0, width, height});
    view()->addSubview(mainScrollView_);
    // From system seven the content starts 30 points lower, which shifts every field inside it
    // without changing the fields' own coordinates.
    myContentView_ = kit::make<kit::View>(kit::Rect{0, system7 ? 30.0f : 0.0f, width, height});
    myContentView_->setBackgroundColor(kit::Color::white());
    mainScrollView_->addSubview(myContentView_);

    myTextfield_ = kit::make<kit::TextView>(kit::Rect{27, 80, width - 54, 150});
    myTextfield_->setFont(kit::Font::systemFontOfSize(15));
    myTextfield_->setText("");
    giveBorder(*myTextfield_);
    myTextfield_->setContentInset(system7 ? kit::EdgeInsets{-1, 2, 48, 2} : kit::EdgeInsets{5, 2, 5, 2});
    myTextfield_->setTag(2);
    myTextfield_->setDelegate(self<kit::TextViewDelegate>());
    myContentView_->addSubview(myTextfield_);

    addPicture(*myContentView_, "feedBack_icon0", {27, 58, 215, 19.5f});
    addPicture(*myContentView_, "feedBack_icon1", {27, 255, 16, 12.5f});
    addPicture(*myContentView_, "feedback_txt1", {50, 253, 68.5f, 15.5f});

    myPhonenumTextfield_ = kit::make<kit::TextField>(kit::Rect{27, 275, width - 54, 30});
    myPhonenumTextfield_->setBackgroundColor(kit::Color::white());
    myPhonenumTextfield_->setPlaceholder(" QQ/手机/E-mail");
    myPhonenumTextfield_->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    giveBorder(*myPhonenumTextfield_);
    myPhonenumTextfield_->setTag(2);
    myPhonenumTextfield_->setDelegate(self<kit::TextFieldDelegate>());
    myContentView_->addSubview(myPhonenumTextfield_);

    // The placeholder of the text view. It is added later and so lies on top, and it takes no
    // touches, which lets a tap on it reach the text view beneath.
    labeltext_ = kit::make<kit::TextField>(system7 ? kit::Rect{32, 82, width - 54, 30}
                                                   : kit::Rect{35, 90, width - 54, 30});
    labeltext_->setText("请输入反馈信息");
    labeltext_->setTextColor(kit::Color::fromRGB(153, 153, 153, 1));
    labeltext_->setUserInteractionEnabled(false);
    myContentView_->addSubview(labeltext_);

    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->addTarget(self<FeedbackViewController>(), &FeedbackViewController::viewTapped);
    // The tap only drops the keyboard; the touch must still go on to the view under it, or the
    // fields and buttons would lose their own taps.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    feedbackNVC_ = kit::make<FeedbackNavigationViewController>();
    feedbackNVC_->view()->setFrame({0, 0, width, FeedbackNavigationViewController::barHeight()});
    feedbackNVC_->titleTextField()->setText("意见反馈");
    feedbackNVC_->setDelegatefeed(self<FeedbackNavigationViewControllerDelegrate>());
    feedbackNVC_->setDelegate(self<SettingViewNavigationViewControllerDelegate>());
    // Added to the outer view and not to the scrolled content, so the bar stays in place when the
    // contact field scrolls the form.
    view()->addSubview(feedbackNVC_->view());
}

// Editing.

std::optional<bool> FeedbackViewController::shouldChangeTextInRange(kit::TextView& textView, kit::TextRange,
                                                                    const std::string& replacementText) {
    // The text view still holds the old text here, so the result is foreseen: with "a" a backspace
    // brings an empty replacement and a length of 1, and the placeholder returns; with "ab" the
    // length is 2 and it stays hidden. Typing a character hides it at once.
    const bool deletesLast = replacementText.empty() && kit::utf16Length(textView.text()) <= 1;
    labeltext_->setHidden(!deletesLast);
    return true;
}

void FeedbackViewController::textFieldDidBeginEditing(kit::TextField&) {
    // Lifts the contact field clear of the keyboard: from system seven its top is at 30 + 275 =
    // 305, and scrolling by 200 brings it to 105.
    mainScrollView_->setContentOffset({0, kContactOffset}, true);
}

void FeedbackViewController::textFieldDidEndEditing(kit::TextField&) {
    // Looks at the feedback text, not at the contact field that has just ended editing. A text of
    // blanks also brings the placeholder back, by the same test that sending uses.
    if (isEmptyOrNull(myTextfield_->text())) labeltext_->setHidden(false);
    mainScrollView_->setContentOffset({0, 0}, true);
}

void FeedbackViewController::viewTapped(kit::GestureRecognizer&) {
    myTextfield_->resignFirstResponder();
    myPhonenumTextfield_->resignFirstResponder();
}

// Sending.

void FeedbackViewController::sendBtnOnClick() {
    // The text is checked before the contact, so with both blank only the message about the text
    // appears, after kBlankTextDelay.
    if (isEmptyOrNull(myTextfield_->text())) {
        kit::RunLoop::main().performAfter(kBlankTextDelay, self<FeedbackViewController>(),
                                          &FeedbackViewController::sendBtnOnClickWithoutFeedback);
        return;
    }
    if (isEmptyOrNull(myPhonenumTextfield_->text())) {
        // A missing contact does not forbid sending. The alert offers to go back and fill it in or
        // to submit without it, and this call ends here; clickedButtonAtIndex carries on.
        auto alert = kit::make<kit::AlertView>(
            "", "联系方式未填写，填写联系方式方便我们联系你，可能会有神秘礼物赠送哦~",
            self<kit::AlertViewDelegate>(), "返回填写", std::vector<std::string>{"不填写提交"});
        alert->setTag(kMissingContactAlertTag);
        alert->show();
        return;
    }
    feedbackSendOut();
}

void FeedbackViewController::sendBtnOnClickWithoutFeedback() {
    WallpaperKWProgressHUD::showErrorWithStatus("没有填写反馈信息");
}

void FeedbackViewController::clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) {
    // Index 1 is the button that submits without a contact. Any other button leaves the form as it
    // is, with the typed text kept.
    if (alertView.tag() == kMissingContactAlertTag && buttonIndex == 1) feedbackSendOut();
}

void FeedbackViewController::feedbackSendOut() {
    // A false result means the request was refused on the spot, and the message blames emoji.
    // Network failures arrive later, through WallpaperModelSendFeedbackError, where the form stays
    // open for another try.
    if (!wallpaperModel_->wallpaperSendFeedback(myTextfield_->text(), myPhonenumTextfield_->text(),
                                                PingbackService::sharedPingbackService()->getHRV()))
        WallpaperKWProgressHUD::showErrorWithStatus("发送失败,不支持表情符号.");
}

void FeedbackViewController::WallpaperModelSendFeedbackComplete() {
    // A success leaves by the back button's path and so sends the return pingback as well. The
    // message is shown whether or not the form was still open.
    if (!closed_) backBtnOnClick();
    WallpaperKWProgressHUD::showSuccessWithStatus("提交成功,谢谢您的反馈");
}

void FeedbackViewController::WallpaperModelSendFeedbackError() {
    WallpaperKWProgressHUD::showErrorWithStatus("发送失败,请检查网络连接");
}

void FeedbackViewController::backBtnOnClick() {
    // Nothing in this class clears the flag again, so a success that arrives after the user has
    // gone back neither dismisses nor sends the return pingback a second time.
    closed_ = true;
    PingbackService::sharedPingbackService()->doPingback_feedbackreturn();
    if (auto navigation = navigationController()) navigation->dismissViewControllerAnimated(true);
}

bool FeedbackViewController::accessibilityPerformEscape() {
    // Goes through the button's event, so escape also ends in backBtnOnClick and sets closed_.
    feedbackNVC_->backbtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    return true;
}

}  // namespace talvex
