/*
 * Takes the program from launch to normal running. It puts up the window, the frame and a cover,
 * starts the model's category list and waits for the answer. That answer fills the frame, where a
 * launch push may replace the default category, and fades the cover; the end of the fade starts
 * the delayed work. Pushes received later, sharing requests and the chat library's answers enter
 * through their own handlers. The launch push, the launch flag and the network state are shared
 * between these steps, and the network state is the one guarded by the mutex.
 */
#include "VELKAppDelegate.h"

#include "AppNames.h"
#include "AppraiseRecord.h"
#include "BaseView/BaseViewController.h"
#include "BaseView/WelcomeViewController.h"
#include "HTTPService/PingbackService.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/Format.h"
#include "kit/base/Log.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/base/Url.h"
#include "kit/graphics/Image.h"
#include "kit/net/NetworkStatusMonitor.h"
#include "kit/render/StartupTimeline.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/sdk/WeChatApi.h"
#include "kit/sdk/WeChatAppExtendObject.h"
#include "kit/sdk/WeChatImageObject.h"
#include "kit/sdk/WeChatMediaMessage.h"
#include "kit/sdk/WeChatRequest.h"
#include "kit/sdk/WeChatResponse.h"
#include "kit/sdk/WeChatSendMessageRequest.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace talvex {
namespace {

// A push of kind "openurl" asks to open an internet address: only one that parses as http or https
// is opened, never another scheme (a script, a local file, inline data). An empty one is no request.
bool isOpenablePushedAddress(const std::string& address) {
    if (address.empty()) return false;
    if (kit::Url::parse(address)) return true;
    kit::logWarning("push: ignored an address to open that is not an http or https address");
    return false;
}

// Default ids are all digits; anything else opens category "0". An empty id stays empty.
std::string checkedDefaultId(const std::string& id) {
    // "12" stays as it is, while "1a" and "-3" become "0". An empty id has no offending character,
    // so the search finds nothing and the id passes.
    bool digitsOnly = id.find_first_not_of("0123456789") == std::string::npos;
    return digitsOnly ? id : "0";
}

}  // namespace

// Returns a copy made under the lock, so a caller holds no reference to a string that another
// thread may replace.
std::string VELKAppDelegate::netStatusNow() const {
    std::lock_guard lock(mutex_);
    return netStatusNow_;
}

// The usage service gets the text first, because the member assignment moves it away. The lock is
// taken after that call, so the mutex is not held while the service runs.
void VELKAppDelegate::setNetStatusNow(std::string status) {
    PingbackService::sharedPingbackService()->setNetStatus(status);
    std::lock_guard lock(mutex_);
    netStatusNow_ = std::move(status);
}

// The push payload and the launch flag are stored before the model starts, because the arrival of
// the category list reads both.
bool VELKAppDelegate::didFinishLaunchingWithOptions(kit::Application& application,
                                                    const kit::Value& launchOptions) {
    countLaunch();
    const kit::Value& payload = kit::get(launchOptions, kit::Application::LaunchOptionsRemoteNotificationKey);
    // A payload that is not an object is stored as null, the same as a launch without a push.
    notificationUserInfo_ = payload.is_object() ? payload : kit::Value();
    setNetStatusNow("");
    appBegining_ = true;

    myWallpaperModel_ = kit::make<WallpaperModel>();
    // Set before the task below starts, so the list's answer has a receiver.
    myWallpaperModel_->setDelegrate(shared_from_this());
    // One task, so that the first list never reads a snapshot the clearing is about to remove.
    kit::Dispatch::global().async([model = myWallpaperModel_] {
        model->wallpaperClearListData();
        model->wallpaperCatalogListData();
    });

    window_ = kit::make<kit::Window>();
    window_->setBackgroundColor(kit::Color::white());
    // Before system 7 the status bar is visible while the frame is installed and hidden again
    // afterwards; afterCoverFaded brings it back.
    bool before7 = !kit::Device::currentDevice().fromSeven();
    if (before7) application.setStatusBarHidden(false);
    myBaseVC_ = kit::make<BaseViewController>();
    window_->setRootViewController(myBaseVC_);
    window_->makeKeyAndVisible();
    if (before7) application.setStatusBarHidden(true);
    welcomeVC_ = kit::make<WelcomeViewController>();
    // Added after the root view is in place, so it lies over the frame until fadeCover makes it
    // transparent.
    window_->addSubview(welcomeVC_->view());
    kit::WeChatApi::registerApp(kit::Settings::current().wechatAppId());
    kit::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), &VELKAppDelegate::sharePicToWeixin, SharePicToWeixinNotification);

    reportFirstLaunch();
    auto& defaults = kit::UserDefaults::standard();
    // Clearing both flags lets each hint show once more in this launch, provided its dismissal
    // count is still under the limit. The synchronize call also saves the first-launch flag that
    // reportFirstLaunch may just have set.
    defaults.setBool(false, kSlideDownHintShownKey);
    defaults.setBool(false, kPreviewHintShownKey);
    defaults.synchronize();
    application.setApplicationIconBadgeNumber(0);
    application.registerForRemoteNotificationTypes(kit::RemoteNotificationTypeBadge |
                                                   kit::RemoteNotificationTypeSound |
                                                   kit::RemoteNotificationTypeAlert);
    return true;
}

// Counts launches for pleaseStarUs, which sets the number back to 0 after each answer. Once the
// user has gone to rate the program, the record is no longer touched.
void VELKAppDelegate::countLaunch() {
    kit::Value appraise = AppraiseRecord::read();
    if (kit::boolValue(kit::get(appraise, "appraised"))) return;
    appraise["num"] = kit::intValue(kit::get(appraise, "num")) + 1;
    AppraiseRecord::write(appraise);
}

// The flag is set without looking at the outcome of the report, so a report that fails is not
// repeated at the next launch.
void VELKAppDelegate::reportFirstLaunch() {
    auto& defaults = kit::UserDefaults::standard();
    if (defaults.boolForKey("notFirstLaunch")) return;
    PingbackService::sharedPingbackService()->doPingback_firstLaunch();
    defaults.setBool(true, "notFirstLaunch");
}

// Chooses the category the frame opens with. Without a push, a default id of "12" opens "12" with
// an empty name. A launch push of kind "cate" replaces both id and name, and one of kind "search"
// uses the fixed search id with the push's name. Other kinds, "openurl" included, leave the
// default in place.
void VELKAppDelegate::WallpaperModelGetCatalogListComplete(const kit::Value& array,
                                                           const std::string& defaultId) {
    kit::StartupTimeline::mark("categories");
    std::string id = checkedDefaultId(defaultId);
    std::string name;
    std::string type = kit::textOf(notificationUserInfo_, kPushTypeKey);
    if (type == "cate") {
        id = kit::textOf(notificationUserInfo_, kPushIdKey);
        name = kit::textOf(notificationUserInfo_, kPushNameKey);
    } else if (type == "search") {
        id = kSearchListId;
        name = kit::textOf(notificationUserInfo_, kPushNameKey);
    }
    // Handed over before setDefaultID, so the frame already knows that the program is still
    // launching when it receives its first category.
    myBaseVC_->setAppBegining(appBegining_);
    myBaseVC_->setDefaultID(id, array, name);
    fadeCover();
}

void VELKAppDelegate::fadeCover() {
    auto cover = welcomeVC_->view();
    // The completion holds only a weak pointer, so a pending fade does not keep the delegate
    // alive.
    std::weak_ptr<VELKAppDelegate> weak = shared_from_this();
    // The cover stays in the window, transparent; the steps follow however the fade ended.
    kit::View::animate(
        0.5, 1.0, kit::AnimationOptionNone, [&] { cover->setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock()) self->afterCoverFaded();
        });
}

// Ends the launch phase, then spreads the remaining work out. The delays count from the end of the
// fade: the rating prompt after 2 seconds, the network watch after 3 and the welcome picture after
// 4, whatever order the calls stand in.
void VELKAppDelegate::afterCoverFaded() {
    appBegining_ = false;
    // The frame keeps its own copy of the flag, so clearing the member alone would leave it in the
    // launch state.
    myBaseVC_->setAppBegining(false);
    auto& application = kit::Application::shared();
    application.setStatusBarHidden(false, kit::Device::currentDevice().fromSeven()
                                              ? kit::StatusBarAnimation::Slide
                                              : kit::StatusBarAnimation::None);
    auto self = shared_from_this();
    auto& loop = kit::RunLoop::main();
    loop.performAfter(3.0, self, &VELKAppDelegate::startCheckNetStatus);
    loop.performAfter(4.0, self, &VELKAppDelegate::downloadWelcomePicture);
    myWallpaperModel_->wallpaperCheckVersion();
    // An "openurl" push carries its address in the name field. This handles the push that started
    // the program; didReceiveRemoteNotification does the same for a later one.
    if (kit::textOf(notificationUserInfo_, kPushTypeKey) == "openurl") {
        auto address = kit::textOf(notificationUserInfo_, kPushNameKey);
        if (isOpenablePushedAddress(address)) application.openURL(address);
    }
    loop.performAfter(2.0, self, &VELKAppDelegate::pleaseStarUs);
}

void VELKAppDelegate::downloadWelcomePicture() {
    myWallpaperModel_->wallpaperDownloadWelcomePicture();
}

void VELKAppDelegate::applicationDidEnterBackground(kit::Application&) {
    myWallpaperModel_->savePhotoDetaiInfo();
    kit::NotificationCenter::defaultCenter().post(DidEnterBackgroundNotification);
}

void VELKAppDelegate::applicationWillEnterForeground(kit::Application& application) {
    application.setApplicationIconBadgeNumber(0);
    // Posted on the return to the foreground; the launch itself does not post it.
    kit::NotificationCenter::defaultCenter().post(DidBecomeActiveNotification);
}

void VELKAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(kit::Application&,
                                                                       const std::string& deviceToken) {
    myWallpaperModel_->saveToken(deviceToken);
}

// Handles a push opened while the program is already running. It acts on the frame directly, since
// the category list and the cover belong to the launch, and then tells the observers about the
// push whatever its kind.
void VELKAppDelegate::didReceiveRemoteNotification(kit::Application& application,
                                                   const kit::Value& userInfo) {
    std::string type = kit::textOf(userInfo, kPushTypeKey);
    std::string id = kit::textOf(userInfo, kPushIdKey);
    std::string name = kit::textOf(userInfo, kPushNameKey);
    // A push that arrives while the user is in the program changes nothing.
    if (application.applicationState() == kit::ApplicationState::Active) return;

    PingbackService::sharedPingbackService()->doPingback_openFromNotification();
    if (type == "cate") {
        myBaseVC_->CatalogViewChangeSelectedItem(id);
    } else if (type == "search") {
        // The call takes no argument; the push's name goes out with the notification posted below.
        myBaseVC_->SearchViewControllerDoSomeSearch();
    } else if (type == "openurl" && isOpenablePushedAddress(name)) {
        if (!kit::Device::currentDevice().fromSeven()) {
            application.openURL(name);
        } else {
            // From system 7 on, the opening is queued on the main thread so that this handler can
            // return first. The lambda copies the name because the local string is gone by then.
            kit::Dispatch::main().async([name] { kit::Application::shared().openURL(name); });
        }
    }
    // Filled just for the post below and emptied straight after it, so no old push stays in the
    // member.
    notificationDic_ =
        kit::Value{{kOpenedPushTypeKey, type}, {kOpenedPushNameKey, name}, {kOpenedPushIdKey, id}};
    // The badge grows by one up to 9: 8 becomes 9, and 9 stays.
    if (application.applicationIconBadgeNumber() < 9)
        application.setApplicationIconBadgeNumber(application.applicationIconBadgeNumber() + 1);
    kit::NotificationCenter::defaultCenter().post(RemoteNotificationOpenedNotification, nullptr,
                                                  notificationDic_);
    notificationDic_ = kit::Value::object();
}

// The observer is registered before the notifier starts, so the first change it reports is not
// missed. The member keeps the monitor alive after this method returns. A content server address
// that does not parse gives an empty host name.
void VELKAppDelegate::startCheckNetStatus() {
    kit::NotificationCenter::defaultCenter().addObserver(shared_from_this(),
                                                         &VELKAppDelegate::reachabilityChanged,
                                                         kit::NetworkStatusMonitor::kChangedNotification);
    auto server = kit::Url::parse(kit::Settings::current().contentServer());
    hostReach_ = kit::NetworkStatusMonitor::reachabilityWithHostName(server ? server->host() : std::string());
    hostReach_->startNotifier();
}

void VELKAppDelegate::reachabilityChanged(const kit::Notification& notification) {
    // A notification whose object is not a monitor is ignored.
    if (auto monitor = notification.objectAs<kit::NetworkStatusMonitor>())
        updateInterfaceWithReachability(*monitor);
}

// Turns the monitor's state into the text the usage reports carry. Losing the network and moving
// to the mobile network also show a message; Wi-Fi is recorded silently.
void VELKAppDelegate::updateInterfaceWithReachability(const kit::NetworkStatusMonitor& monitor) {
    switch (monitor.currentReachabilityStatus()) {
        case kit::NetworkStatus::NotReachable:
            WallpaperKWProgressHUD::showErrorWithStatus("加载失败,请检查网络连接");
            setNetStatusNow("NotReachable");
            break;
        case kit::NetworkStatus::ReachableViaWiFi:
            setNetStatusNow("ReachableViaWiFi");
            break;
        case kit::NetworkStatus::ReachableViaWWAN: {
            WallpaperKWProgressHUD::showWithStatus("当前非wifi网络环境，看壁纸会非常耗流量哦",
                                                   kit::ProgressHUDMaskTypeBlack);
            // The mobile network message has no end of its own here, so hideTip is scheduled to
            // remove it after 1.5 seconds.
            kit::RunLoop::main().performAfter(1.5, shared_from_this(), &VELKAppDelegate::hideTip);
            setNetStatusNow("ReachableViaWWAN");
            break;
        }
    }
}

void VELKAppDelegate::hideTip() {
    // Ends whatever the HUD shows at this moment, also another screen's message.
    WallpaperKWProgressHUD::dismiss();
}

// Asks for a rating once enough launches have been counted since the last answer. After "not", 14
// launches return silently and the 15th asks; in all other cases 2 return and the 3rd asks. The
// current launch is included, because countLaunch ran at its start.
void VELKAppDelegate::pleaseStarUs() {
    kit::Value appraise = AppraiseRecord::read();
    if (kit::boolValue(kit::get(appraise, "appraised"))) return;
    int launches = kit::intValue(kit::get(appraise, "num"));
    auto answer = kit::text(appraise, "type");
    if (launches < (answer == "not" ? 15 : 3)) return;

    auto alert = kit::make<kit::AlertView>("为\"Talvex壁纸\"评分",
                                           "如果您觉得\"Talvex壁纸\"还不错，可否给我们评个分数，只需要花费很"
                                           "少的时间，但对我们却是莫大的鼓励。非常感谢您的支持!",
                                           std::weak_ptr<kit::AlertViewDelegate>(), "不了,谢谢",
                                           std::vector<std::string>{"稍后再说", "现在去评分"});
    // The lambda works on its own copy of the record, and it is mutable so that the answer can be
    // entered there and written back whole. Refusing is the cancel button; index 1 is "later" and
    // index 2 goes to the store.
    alert->showWithCompletion([appraise](bool cancelled, int buttonIndex) mutable {
        if (cancelled) {
            appraise["type"] = "not";
        } else if (buttonIndex == 1) {
            appraise["type"] = "later";
        } else if (buttonIndex == 2) {
            kit::Application::shared().openURL(kit::Settings::current().appStoreUrl());
            // Stops both the counting and the prompt for good; it is set when the store page is
            // requested, whether or not a rating follows.
            appraise["appraised"] = true;
            appraise["type"] = "";
        } else {
            // With no recognised answer the record is left alone. The count is then still at or
            // above the limit, so the next launch asks again.
            return;
        }
        // Each of the three answers starts a new count, against which the limits of 3 and 15 are
        // measured.
        appraise["num"] = 0;
        AppraiseRecord::write(appraise);
    });
}

std::optional<bool> VELKAppDelegate::handleOpenURL(kit::Application&, const std::string& url) {
    return kit::WeChatApi::handleOpenURL(url, *this);
}

// The source application and the annotation are not used, so both ways of being opened by an
// address give the same result.
std::optional<bool> VELKAppDelegate::openURL(kit::Application&, const std::string& url, const std::string&,
                                             const kit::Value&) {
    return kit::WeChatApi::handleOpenURL(url, *this);
}

void VELKAppDelegate::onReq(const kit::WeChatRequest& request) {
    switch (request.kind()) {
        case kit::WeChatRequest::Kind::GetMessage:
            onRequestAppMessage();
            break;
        case kit::WeChatRequest::Kind::ShowMessage:
            onShowMediaMessage(request.message());
            break;
    }
}

// Reports the outcome of a share begun in sharePicToWeixin. Any code other than 0 counts as a
// failure, and that includes a share the user cancelled.
void VELKAppDelegate::onResp(const kit::WeChatResponse& response) {
    if (response.kind() != kit::WeChatResponse::Kind::SendMessage) return;
    if (response.errCode() == 0)
        WallpaperKWProgressHUD::showSuccessWithStatus("分享到微信成功");
    else
        WallpaperKWProgressHUD::showErrorWithStatus("分享到微信失败");
}

void VELKAppDelegate::onRequestAppMessage() {}

void VELKAppDelegate::onShowMediaMessage(const kit::WeChatMediaMessage& message) {
    viewContent(message);
}

void VELKAppDelegate::viewContent(const kit::WeChatMediaMessage& message) {
    // A media object of another type makes the cast null, and the extra information is then shown
    // as empty text.
    auto extend = std::dynamic_pointer_cast<const kit::WeChatAppExtendObject>(message.mediaObject());
    std::string text = kit::format(
        "标题：%@ \n内容：%@ \n附带信息：%@ \n缩略图:%u bytes\n\n", message.title(), message.description(),
        extend ? extend->extInfo() : std::string(), unsigned(message.thumbData().size()));
    auto alert =
        kit::make<kit::AlertView>("消息来自微信", std::move(text), std::weak_ptr<kit::AlertViewDelegate>(),
                                  "OK", std::vector<std::string>{});
    alert->show();
}

// Checks that the chat application is there, that it is recent enough and that a picture was
// passed, each with its own message and an early return. After that it builds the message and
// hands it to the library.
void VELKAppDelegate::sharePicToWeixin(const kit::Notification& notification) {
    if (!kit::WeChatApi::isWeChatInstalled()) {
        WallpaperKWProgressHUD::showErrorWithStatus("微信未安装，安装才能分享");
        return;
    }
    if (!kit::WeChatApi::isWeChatApiSupported()) {
        WallpaperKWProgressHUD::showErrorWithStatus("您的微信版本太低,升级后才能分享.");
        return;
    }
    // The file supplies the image data that is sent; the picture in memory is used for the
    // thumbnail.
    const std::string imagePath = kit::textOf(notification.userInfo, kSharedPictureFileKey);
    const std::string type = kit::textOf(notification.userInfo, kSharedPictureTargetKey);
    const auto* picture = notification.extra<std::shared_ptr<const kit::Image>>(kSharedPictureKey);
    // Without the picture there is neither a thumbnail nor anything worth sending.
    if (!picture || !*picture) {
        WallpaperKWProgressHUD::showErrorWithStatus("分享到微信失败");
        return;
    }

    kit::WeChatMediaMessage message;
    // If scaling yields nothing, the message goes out without a thumbnail.
    if (auto thumb = scaleImage(**picture, 0.15f)) message.setThumbImage(*thumb);
    auto object = std::make_shared<kit::WeChatImageObject>();
    // A file that cannot be read still sends the image object, without data.
    object->setImageData(kit::AppHome::readFile(imagePath, kit::Image::kMaxFileBytes).value_or(""));
    message.setMediaObject(object);
    message.setTitle("来自Talvex壁纸");

    kit::WeChatSendMessageRequest request;
    request.setText(false);
    request.setMessage(std::move(message));
    request.setScene(type == "weixin" ? kit::WeChatSceneSession : kit::WeChatSceneTimeline);
    // A false result means that the request was not handed over. What became of a request that was
    // handed over arrives later through onResp.
    if (!kit::WeChatApi::sendRequest(request)) WallpaperKWProgressHUD::showErrorWithStatus("分享到微信失败");
}

std::shared_ptr<const kit::Image> VELKAppDelegate::scaleImage(const kit::Image& image, float scale) {
    return image.scaledBy(scale);
}

}  // namespace talvex
