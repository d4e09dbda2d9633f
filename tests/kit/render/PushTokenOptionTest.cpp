/*
 * Checks that a device token outlives a single run of the program and that --no-push-token turns
 * registration into a failure. Launches are played one after another in the same process: each
 * parses and applies its arguments, starts a fresh application and collects the answers its
 * delegate gets. The home folder is what carries the token from one launch to the next.
 */
#include "kit/render/ProgramOptions.h"

#include "kit/base/Text.h"
#include "kit/storage/AppHome.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"
#include "kit/ui/ApplicationDelegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kit {
namespace {

class PushTokenOptionTest : public testing::Environment {
  protected:
    PushTokenOptionTest() { Application::reset(); }
    ~PushTokenOptionTest() override { Application::reset(); }

    struct Registrations : ApplicationDelegate {
        void didRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                              const std::string& token) override {
            // The token arrives as raw bytes and the file holds hex digits, so it is converted
            // before the two are compared.
            answers.push_back("token " + lowerHex(token));
        }
        void didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string&) override {
            answers.push_back("failed");
        }
        std::vector<std::string> answers;
    };

    // One launch of the program with arguments: the answers to its registration.
    std::vector<std::string> launch(const std::vector<std::string>& arguments) {
        // Drops the application of the previous launch, as a new process would; files in the home
        // folder stay.
        Application::reset();
        auto options = ProgramOptions::parse(arguments);
        EXPECT_TRUE(options);
        EXPECT_TRUE(options->apply());
        auto delegate = std::make_shared<Registrations>();
        Application::shared().launch(delegate);
        Application::shared().registerForRemoteNotificationTypes(RemoteNotificationTypeAlert);
        // The answer may still be waiting on the run loop, so it is run before the list is read.
        drain();
        return delegate->answers;
    }
};

TEST_F(PushTokenOptionTest, LaunchesRegisterWithTheTokenKeptInLibrary) {
    const std::string home = (this->home() / "app").string();
    auto first = launch({"--home", home});
    ASSERT_EQ(first.size(), 1u);
    auto stored = AppHome::readFile(AppHome::library() / "DeviceToken");
    ASSERT_TRUE(stored);
    EXPECT_EQ(first.front(), "token " + *stored);
    // 64 hex digits stand for 32 bytes.
    EXPECT_EQ(stored->size(), 64u);
    EXPECT_EQ(launch({"--home", home}), first);

    EXPECT_EQ(launch({"--home", home, "--no-push-token"}), std::vector<std::string>{"failed"});
    // Refusing the token leaves the stored one untouched, so a later launch can use it again.
    EXPECT_EQ(AppHome::readFile(AppHome::library() / "DeviceToken"), stored);
}

}  // namespace
}  // namespace kit
