#pragma once

#include "AppNames.h"
#include "WallpaperModel/WallpaperModelDelegrate.h"
#include "kit/base/Value.h"
#include "kit/sdk/WeChatApiDelegate.h"
#include "kit/ui/ApplicationDelegate.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kit {
class Image;
class NetworkStatusMonitor;
struct Notification;
class WeChatMediaMessage;
class Window;
}  // namespace kit

namespace talvex {

class BaseViewController;
class WallpaperModel;
class WelcomeViewController;

// The application's delegate: the launch (frame, cover, category list), the hand-over of the category
// list to the frame, the life-cycle events and pushes turned into the program's notifications, the
// network watch, the rating prompt and sharing to the chat application.
class VELKAppDelegate : public kit::ApplicationDelegate,
                        public WallpaperModelDelegrate,
                        public kit::WeChatApiDelegate,
                        public std::enable_shared_from_this<VELKAppDelegate> {
  public:
    // The notifications it posts (AppNames.h).
    static constexpr const char* DidEnterBackgroundNotification = kDidEnterBackgroundNotification;
    static constexpr const char* DidBecomeActiveNotification = kDidBecomeActiveNotification;
    static constexpr const char* RemoteNotificationOpenedNotification = kRemoteNotificationOpenedNotification;
    static constexpr const char* SharePicToWeixinNotification = kSharePicToWeixinNotification;

    bool didFinishLaunchingWithOptions(kit::Application& application,
                                       const kit::Value& launchOptions) override;
    void applicationDidEnterBackground(kit::Application& application) override;
    void applicationWillEnterForeground(kit::Application& application) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(kit::Application& application,
                                                          const std::string& deviceToken) override;
    void didReceiveRemoteNotification(kit::Application& application, const kit::Value& userInfo) override;

    // The category list has arrived: the frame is completed and the cover fades.
    void WallpaperModelGetCatalogListComplete(const kit::Value& array, const std::string& defaultId) override;
    void downloadWelcomePicture();

    // Network watch.
    void startCheckNetStatus();
    void reachabilityChanged(const kit::Notification& notification);
    void updateInterfaceWithReachability(const kit::NetworkStatusMonitor& monitor);
    void hideTip();

    void pleaseStarUs();

    // Sharing to the chat application: return addresses go to its library, which answers through
    // onReq and onResp.
    std::optional<bool> handleOpenURL(kit::Application& application, const std::string& url) override;
    std::optional<bool> openURL(kit::Application& application, const std::string& url,
                                const std::string& sourceApplication, const kit::Value& annotation) override;
    void onReq(const kit::WeChatRequest& request) override;
    void onResp(const kit::WeChatResponse& response) override;
    void onRequestAppMessage();
    void onShowMediaMessage(const kit::WeChatMediaMessage& message);
    void viewContent(const kit::WeChatMediaMessage& message);
    // The browser's share: the picture as an image message with a thumbnail, to a chat ("weixin") or
    // the timeline (any other type).
    void sharePicToWeixin(const kit::Notification& notification);
    static std::shared_ptr<const kit::Image> scaleImage(const kit::Image& image, float scale);

    const std::shared_ptr<kit::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<kit::Window> window) { window_ = std::move(window); }
    // True from the launch until the cover has faded; the frame hands it to the list.
    bool appBegining() const { return appBegining_; }
    void setAppBegining(bool beginning) { appBegining_ = beginning; }
    // The network state the usage reports carry: "" until the network watch has reported, then
    // "NotReachable", "ReachableViaWiFi" or "ReachableViaWWAN". Readable from any thread.
    std::string netStatusNow() const;
    void setNetStatusNow(std::string status);
    // The push a launch came from (null when none); kept for the whole run.
    const kit::Value& notificationUserInfo() const { return notificationUserInfo_; }
    void setNotificationUserInfo(kit::Value payload) { notificationUserInfo_ = std::move(payload); }

    const std::shared_ptr<BaseViewController>& myBaseVC() const { return myBaseVC_; }
    const std::shared_ptr<WallpaperModel>& myWallpaperModel() const { return myWallpaperModel_; }
    const std::shared_ptr<WelcomeViewController>& welcomeVC() const { return welcomeVC_; }
    const std::shared_ptr<kit::NetworkStatusMonitor>& hostReach() const { return hostReach_; }

  private:
    void countLaunch();
    void reportFirstLaunch();
    void fadeCover();
    void afterCoverFaded();

    std::shared_ptr<BaseViewController> myBaseVC_;
    std::shared_ptr<WallpaperModel> myWallpaperModel_;
    std::shared_ptr<WelcomeViewController> welcomeVC_;
    std::shared_ptr<kit::NetworkStatusMonitor> hostReach_;
    kit::Value notificationDic_ = kit::Value::object();
    bool appBegining_ = false;
    std::shared_ptr<kit::Window> window_;
    mutable std::mutex mutex_;
    std::string netStatusNow_;
    kit::Value notificationUserInfo_;
};

}  // namespace talvex
