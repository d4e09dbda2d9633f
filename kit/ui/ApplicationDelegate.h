#pragma once

#include "kit/base/Value.h"

#include <optional>
#include <string>

namespace kit {

class Application;

// What the application tells the program about its life: launch, the changes between active,
// inactive and background, remote notifications and addresses handed to it from outside.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;

    // The launch; launchOptions may hold a push payload under
    // Application::LaunchOptionsRemoteNotificationKey.
    virtual bool didFinishLaunchingWithOptions(Application& /*application*/, const Value& /*launchOptions*/) {
        return true;
    }
    virtual void applicationWillResignActive(Application& /*application*/) {}
    virtual void applicationDidEnterBackground(Application& /*application*/) {}
    virtual void applicationWillEnterForeground(Application& /*application*/) {}
    virtual void applicationDidBecomeActive(Application& /*application*/) {}
    virtual void applicationWillTerminate(Application& /*application*/) {}

    // Registration for remote notifications: the device token's bytes, or why it failed.
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& /*application*/,
                                                                  const std::string& /*deviceToken*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application& /*application*/,
                                                                  const std::string& /*error*/) {}
    virtual void didReceiveRemoteNotification(Application& /*application*/, const Value& /*userInfo*/) {}

    // An address handed to the application from outside; the first of the two that answers is used.
    virtual std::optional<bool> openURL(Application& /*application*/, const std::string& /*url*/,
                                        const std::string& /*sourceApplication*/,
                                        const Value& /*annotation*/) {
        return {};
    }
    virtual std::optional<bool> handleOpenURL(Application& /*application*/, const std::string& /*url*/) {
        return {};
    }
};

}  // namespace kit
