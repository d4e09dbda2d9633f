/*
 * Runs a table of rows that measure and clear the picture cache, bind or unbind a microblog
 * account, and open the store, feedback and about pages. The two status labels and the spinner are
 * built with their rows' cells, so code that touches them tests for null first. During a clearing,
 * a poll timer and the cache's own report compete to end it, and a counter keeps late answers
 * apart. The name label's text doubles as the binding state: it decides whether a tap signs in or
 * asks to sign out. checkSinaStatus makes the microblog client, which the binding methods then use
 * unchecked.
 */
#include "SettingView/SettingViewController.h"

#include "AppraiseRecord.h"
#include "HTTPService/PingbackService.h"
#include "SettingView/AboutUsView/AboutUsViewController.h"
#include "SettingView/FeedbackView/FeedbackViewController.h"
#include "SettingView/SettingViewNavigationViewController.h"
#include "ShareViews/SinaWeiboBinding.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/ByteSize.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/runtime/RunLoop.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"

namespace talvex {
namespace {

constexpr const char* kCellIdentifier = "MenuItemCell";
constexpr kit::Color kPageGrey = kit::Color::fromRGB(238, 238, 238, 1);

PingbackService& pingback() {
    return *PingbackService::sharedPingbackService();
}

// The image loader's own cache, so measuring and clearing act on the store the loader works with.
std::shared_ptr<kit::ImageCache> pictureCache() {
    return kit::ImageLoader::shared()->cache();
}

// Makes a new view for each call, because a view can sit in only one cell at a time. The height of
// 45 matches kRowHeight and has to change with it.
std::shared_ptr<kit::View> backgroundView(kit::Color color) {
    auto view = kit::make<kit::View>(kit::Rect{0, 0, 320, 45});
    view->setBackgroundColor(color);
    return view;
}

}  // namespace

// The poll repeats until it is invalidated, so it must not be left scheduled when the screen goes.
SettingViewController::~SettingViewController() {
    stopClearCacheTimer();
}

void SettingViewController::init() {
    ViewController::init();
    const float barHeight = SettingViewNavigationViewController::barHeight();
    // The index in this list is the row number, so the order must match the Row enum: kSinaRow is
    // 3 and finds "新浪微博绑定" here. The empty strings are the two spacer rows.
    menuItems_ = {"", "清除缓存", "", "新浪微博绑定", "给Talvex壁纸打分", "意见反馈", "关于"};

    const kit::Rect bounds = view()->bounds();
    if (kit::Device::currentDevice().fromSeven()) {
        // From system 7 the table starts at 72 - 20 = 52, so its top 20 points lie beneath the
        // bar, which is added later and therefore on top. Before that it starts at the bar's lower
        // edge, 43.5, and its height is cut by as much.
        tableview_ = kit::make<kit::TableView>(kit::Rect{0, barHeight - 20, bounds.width(), bounds.height()},
                                               kit::TableViewStyle::Plain);
        tableview_->setSeparatorInset({0, -30, 0, 0});
    } else {
        tableview_ = kit::make<kit::TableView>(
            kit::Rect{0, barHeight, bounds.width(), bounds.height() - barHeight}, kit::TableViewStyle::Plain);
    }
    tableview_->setDataSource(self<kit::TableViewDataSource>());
    tableview_->setDelegate(self<kit::TableViewDelegate>());
    tableview_->setBackgroundColor(kPageGrey);
    tableview_->setTableFooterView(kit::make<kit::View>(kit::Rect{}));  // no separators below the rows
    view()->addSubview(tableview_);

    settingviewNVC_ = kit::make<SettingViewNavigationViewController>();
    // The bar makes its title field in viewDidLoad, so its view has to be loaded before the title
    // is set below.
    settingviewNVC_->view()->setFrame({0, 0, bounds.width(), barHeight});
    settingviewNVC_->titleTextField()->setText("设置");
    settingviewNVC_->setDelegate(self<SettingViewNavigationViewControllerDelegate>());
    view()->addSubview(settingviewNVC_->view());
}

void SettingViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // On the first appearance the labels may not exist yet; decorate then repeats both calls once
    // it has made them. Later appearances pick up changes made while the screen was covered.
    checkSinaStatus();
    updateCacheZise();
}

void SettingViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Covered by the about screen or the feedback form it stays as it is; closed, its work ends.
    if (presentedViewController()) return;
    // Only the poll and the spinner end here; the disk clearing already asked for is not recalled.
    // With the timer gone isClearing() is false, so its late answers are dropped, and the label
    // that clearCache hid has to be shown again by hand.
    if (isClearing()) {
        stopClearCacheTimer();
        if (activity_) activity_->stopAnimating();
        if (fileSizeLabel_) fileSizeLabel_->setHidden(false);
    }
    // This also drops a pending showend, which would have lowered showLogin_. Without the reset
    // below, the next tap on the binding row would be ignored.
    kit::RunLoop::main().cancelPerforms(this);
    showLogin_ = false;
}

std::shared_ptr<kit::Button> SettingViewController::backButton() const {
    return settingviewNVC_->backbtn();
}

int SettingViewController::numberOfSectionsInTableView(kit::TableView&) {
    return 1;
}

int SettingViewController::numberOfRowsInSection(kit::TableView&, int) {
    return int(menuItems_.size());
}

std::optional<float> SettingViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return kRowHeight;
}

// Background, accessory and extra views are set once, when a cell is made for its row; text and
// text colour are set on every call. A row outside the list leaves the text as it was.
std::shared_ptr<kit::TableViewCell> SettingViewController::cellForRowAtIndexPath(
    kit::TableView& tableView, const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Default, kCellIdentifier);
        decorate(*cell, indexPath.row);
    }
    cell->textLabel()->setTextColor(kit::Color::black());
    if (indexPath.row >= 0 && std::size_t(indexPath.row) < menuItems_.size())
        cell->textLabel()->setText(menuItems_[std::size_t(indexPath.row)]);
    return cell;
}

void SettingViewController::decorate(kit::TableViewCell& cell, int row) {
    cell.setAccessoryType(kit::TableViewCellAccessoryType::None);
    cell.setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell.textLabel()->setFont(kit::Font::fontWithName("Arial", 18));
    switch (row) {
        case kSpacerRow:
        case kSpacerRow2:
            // Before system 7 the spacers get no background view of their own.
            if (kit::Device::currentDevice().fromSeven()) cell.setBackgroundView(backgroundView(kPageGrey));
            break;
        case kClearCacheRow:
            cell.setBackgroundView(backgroundView(kit::Color::white()));
            cell.textLabel()->setBackgroundColor(kit::Color::clear());
            // The spinner and the labels are members made once, so a second cell made for the same
            // row does not create another set.
            if (!activity_) {
                activity_ = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::Gray);
                activity_->setFrame({0, 0, 30, 30});
                activity_->setCenter({276, 23});
                activity_->setColor(kit::Color::black());
                cell.addSubview(activity_);
            }
            // The label must be stored in the member before updateCacheZise runs, since that
            // returns at once without a label.
            if (!fileSizeLabel_) {
                fileSizeLabel_ = kit::make<kit::Label>(kit::Rect{120, 10, 183, 25});
                fileSizeLabel_->setTextColor(kit::Color::fromRGB(0, 115, 255, 1));
                fileSizeLabel_->setBackgroundColor(kit::Color::clear());
                fileSizeLabel_->setTextAlignment(kit::TextAlignment::Right);
                // No figure until the sum arrives: any other would be false.
                updateCacheZise();
                cell.addSubview(fileSizeLabel_);
            }
            break;
        case kSinaRow:
            cell.setBackgroundView(backgroundView(kit::Color::white()));
            cell.textLabel()->setBackgroundColor(kit::Color::clear());
            // Starts as kUnbound, the text bindOrUnbind compares with. The status check comes
            // after the label is stored, so that a known nick can replace the text straight away.
            if (!sinaName_lable_) {
                sinaName_lable_ = kit::make<kit::Label>(kit::Rect{120, 10, 182, 25});
                sinaName_lable_->setText(kUnbound);
                sinaName_lable_->setTextAlignment(kit::TextAlignment::Right);
                sinaName_lable_->setBackgroundColor(kit::Color::clear());
                cell.addSubview(sinaName_lable_);
                checkSinaStatus();
            }
            break;
        default:
            cell.setBackgroundView(backgroundView(kit::Color::white()));
            cell.textLabel()->setBackgroundColor(kit::Color::clear());
            cell.setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
            break;
    }
}

void SettingViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
    switch (indexPath.row) {
        case kClearCacheRow:
            clearCache();
            break;
        case kSinaRow:
            bindOrUnbind();
            break;
        case kScoreRow:
            rate();
            break;
        case kFeedbackRow:
            pingback().doPingback_configfeedback();
            present(kit::make<FeedbackViewController>());
            break;
        case kAboutRow:
            pingback().doPingback_configabout();
            present(kit::make<AboutUsViewController>());
            break;
        default:
            break;
    }
}

// Wraps the screen in its own navigation controller with the bar hidden. Versions up to and
// including 6.0 take the older modal call; 6.1 already takes the newer one.
void SettingViewController::present(std::shared_ptr<kit::ViewController> screen) {
    auto navigation = kit::make<kit::NavigationController>(std::move(screen));
    navigation->setNavigationBarHidden(true);
    if (kit::Device::currentDevice().systemVersionNumber() <= 6.0) {
        presentModalViewController(navigation, true);
    } else {
        presentViewController(navigation, true);
    }
}

// Reached from the top bar through its delegate. The navigation controller around this screen does
// the dismissing; without one, only the report is sent.
void SettingViewController::backBtnOnClick() {
    pingback().doPingback_configreturn();
    if (auto navigation = navigationController()) navigation->dismissViewControllerAnimated(true);
}

// Sends the button's own event instead of calling backBtnOnClick, so escape and a tap follow the
// same path through the bar. True tells the system that the gesture was handled.
bool SettingViewController::accessibilityPerformEscape() {
    settingviewNVC_->backbtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    return true;
}

void SettingViewController::rate() {
    pingback().doPingback_configscore();
    kit::Application::shared().openURL(kit::Settings::current().appStoreUrl());
    // Marked as soon as the store page has been requested, without waiting for a rating.
    AppraiseRecord::markRated();
}

// Cache.

void SettingViewController::updateCacheZise() {
    if (!fileSizeLabel_) return;
    // Summing thousands of files takes a while: on the cache's queue, the figure shown when it comes.
    std::weak_ptr<SettingViewController> weak = self<SettingViewController>();
    // The sum can arrive after the screen has gone, so the callback holds it weakly and checks the
    // label again.
    pictureCache()->calculateSize([weak](std::uint64_t size) {
        if (auto screen = weak.lock(); screen && screen->fileSizeLabel_)
            screen->fileSizeLabel_->setText(convertbyteToKB_MB(std::int64_t(size)));
    });
}

// Replaces only the exact text "0 bytes", so it depends on the wording of byteSizeText; 999 stays
// "999 bytes".
std::string SettingViewController::convertbyteToKB_MB(std::int64_t bytes) {
    // An empty cache reads in the unit a filled one starts with.
    std::string text = kit::byteSizeText(bytes);
    return text == "0 bytes" ? "0 KB" : text;
}

// Swaps the size label for the spinner, asks the cache to clear, then starts polling its size.
// Tapping again during a clearing starts a new one, which takes over from the old.
void SettingViewController::clearCache() {
    pingback().doPingback_clearcache();
    if (fileSizeLabel_) fileSizeLabel_->setHidden(true);
    if (activity_) activity_->startAnimating();
    if (!mywallpaperModel_) mywallpaperModel_ = kit::make<WallpaperModel>();
    mywallpaperModel_->clearPhotoDetaiInfo();

    // The old timer must go before the number rises, so that one poll at most is running. If
    // clearing 1 reports while clearing 2 runs, its captured 1 differs from clearing_ and the
    // report is ignored.
    stopClearCacheTimer();
    const std::uint64_t clearing = ++clearing_;
    std::weak_ptr<SettingViewController> weak = self<SettingViewController>();
    auto cache = pictureCache();
    cache->cleanDisk();
    // Pictures still downloading write files during the clearing, so the size may never read zero:
    // the cache's own report ends the clearing too.
    cache->clearDisk([weak, clearing] {
        auto screen = weak.lock();
        if (screen && screen->isClearing() && screen->clearing_ == clearing) screen->endClearing();
    });
    cache->clearMemory();
    // isClearing() becomes true only here. A report that came earlier would be dropped, and the
    // poll would end the clearing once it reads size 0.
    clearCacheTimer_ = kit::RunLoop::main().scheduleTimer(
        kClearCachePoll, true, self<SettingViewController>(), &SettingViewController::clearCacheTimerHandler);
}

// Runs every kClearCachePoll, 0.5 seconds. A sum may arrive after the clearing has ended or
// another has begun, so the number is captured now and compared when the answer comes. A size
// above zero only updates the label's text, which stays hidden until endClearing.
void SettingViewController::clearCacheTimerHandler(kit::Timer&) {
    std::weak_ptr<SettingViewController> weak = self<SettingViewController>();
    const std::uint64_t clearing = clearing_;
    pictureCache()->calculateSize([weak, clearing](std::uint64_t size) {
        auto screen = weak.lock();
        if (!screen || !screen->isClearing() || screen->clearing_ != clearing) return;
        if (size == 0) {
            screen->endClearing();
        } else if (screen->fileSizeLabel_) {
            screen->fileSizeLabel_->setText(convertbyteToKB_MB(std::int64_t(size)));
        }
    });
}

void SettingViewController::clearCachesComplete() {
    updateCacheZise();
}

// Both callers test isClearing() first, so whichever of the poll and the cache's report comes
// first ends the clearing and the other finds nothing to do. The text is blanked before the new
// sum is requested, so that it cannot wipe out the fresh figure.
void SettingViewController::endClearing() {
    // The figure from before the clearing is gone for good: none until the new sum arrives.
    if (fileSizeLabel_) fileSizeLabel_->setText("");
    clearCachesComplete();
    stopClearCacheTimer();
    if (activity_) activity_->stopAnimating();
    if (fileSizeLabel_) fileSizeLabel_->setHidden(false);
}

// Resetting the pointer is what turns isClearing() false, and the callbacks rely on that. It does
// nothing when no timer is set.
void SettingViewController::stopClearCacheTimer() {
    if (clearCacheTimer_) clearCacheTimer_->invalidate();
    clearCacheTimer_.reset();
}

// Microblog binding.

void SettingViewController::checkSinaStatus() {
    // Replaces the client each time, and this screen becomes its delegate. It has to run before
    // bindOrUnbind, requestNick or an alert answer uses sinaweibo_.
    sinaweibo_ = SinaWeiboBinding::makeClient(self<kit::SinaWeiboDelegate>());
    if (!sinaweibo_->isLoggedIn()) return;
    // A stored nick saves the request; without one the label is filled later, in
    // didFinishLoadingWithResult.
    if (!SinaWeiboBinding::hasNick()) {
        requestNick();
    } else if (sinaName_lable_) {
        if (auto nick = SinaWeiboBinding::nick()) sinaName_lable_->setText(*nick);
    }
}

void SettingViewController::requestNick() {
    SinaWeiboBinding::requestNick(*sinaweibo_, self<kit::SinaWeiboRequestDelegate>());
}

void SettingViewController::bindOrUnbind() {
    pingback().doPingback_configsina();
    // The label's text is the state tested here: kUnbound means sign in, any other text means an
    // account is shown and the user is asked before it is removed.
    if (sinaName_lable_ && sinaName_lable_->text() == kUnbound) {
        if (showLogin_) return;
        // Swallows further taps for kShowLoginGuard, one second, so that a double tap does not
        // start two sign-ins. showend lowers the flag again.
        showLogin_ = true;
        sinaweibo_->logIn();
        kit::RunLoop::main().performAfter(kShowLoginGuard, self<SettingViewController>(),
                                          &SettingViewController::showend);
        return;
    }
    auto alert = kit::make<kit::AlertView>("", "是否要注销当前账号？", self<kit::AlertViewDelegate>(), "取消",
                                           std::vector<std::string>{"注销"});
    alert->setTag(kLogoutAlertTag);
    alert->show();
}

void SettingViewController::showend() {
    showLogin_ = false;
}

void SettingViewController::clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) {
    // Button 0 is "取消" and button 1 is "注销"; only the latter, on the alert tagged kLogoutAlertTag,
    // signs out.
    if (alertView.tag() != kLogoutAlertTag || buttonIndex != 1) return;
    // removeAuthData handles the stored binding and the label but not sinaweibo_, so the live
    // client is reset here.
    sinaweibo_->setAccessToken("");
    sinaweibo_->setUserID("");
    removeAuthData();
}

void SettingViewController::storeAuthData() {
    SinaWeiboBinding::store(*sinaweibo_);
}

// Setting the label back to kUnbound makes the next tap on the row sign in again.
void SettingViewController::removeAuthData() {
    if (sinaName_lable_) sinaName_lable_->setText(kUnbound);
    SinaWeiboBinding::remove();
    WallpaperKWProgressHUD::showSuccessWithStatus("新浪微博注销了~");
}

// The label keeps its old text until the nick arrives; the sign-in itself is stored without
// waiting for that answer.
void SettingViewController::sinaweiboDidLogIn(kit::SinaWeibo&) {
    requestNick();
    storeAuthData();
}

// Same removal as a sign-out by the user, but the credentials are wiped on the client that
// reported the error.
void SettingViewController::accessTokenInvalidOrExpired(kit::SinaWeibo& sinaweibo, const kit::Error&) {
    removeAuthData();
    SinaWeiboBinding::wipeCredentials(sinaweibo);
}

void SettingViewController::didFinishLoadingWithResult(kit::SinaWeiboRequest* request,
                                                       const kit::Value& result) {
    // Other requests may report to this delegate too, so only an answer whose address ends in
    // kNickPath is taken as the nick.
    if (!request || !request->url().ends_with(SinaWeiboBinding::kNickPath)) return;
    userInfo_ = result;
    // When the nick is not stored the label stays unchanged, though userInfo_ already holds the
    // answer. Otherwise the new text also switches the row to signing out.
    if (!SinaWeiboBinding::storeNick(*sinaweibo_, result)) return;
    if (sinaName_lable_) {
        if (auto name = kit::text(result, "screen_name")) sinaName_lable_->setText(*name);
    }
}

// Only a failed nick request drops userInfo_; the label is left as it is.
void SettingViewController::didFailWithError(kit::SinaWeiboRequest* request, const kit::Error&) {
    if (request && request->url().ends_with(SinaWeiboBinding::kNickPath)) userInfo_.reset();
}

}  // namespace talvex
