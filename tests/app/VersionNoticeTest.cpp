/*
 * Checks when the version notice appears, what it says and what its buttons do. A helper writes
 * the build version into a resource folder, another sends the model's request, answers it with a
 * given body and returns the message of the alert, if one shows. The tests compare that message
 * for many pairs of local and offered versions, then follow the update button and a failed
 * request.
 */
#include "ModelFixture.h"

#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"

namespace talvex::test {
namespace {

class VersionNoticeTest : public ModelFixture {
  protected:
    ~VersionNoticeTest() override { kit::Application::reset(); }

    // Each version gets a folder of its own, which then becomes the resource root. The short
    // version is set to "x", so the notice can only be right if it compares CFBundleVersion.
    void useBuildVersion(const std::string& version) {
        auto root = home() / ("resources-" + version);
        ASSERT_TRUE(kit::AppHome::makeDirectories(root));
        ASSERT_TRUE(kit::AppHome::writeAtomically(
            root / "version.json",
            R"({"CFBundleShortVersionString":"x","CFBundleVersion":")" + version + "\"}"));
        kit::Bundle::setResourceRoot(root);
    }
    // Asks and answers; the message of the notice that shows, if one does.
    std::optional<std::string> check(const std::string& answerBody) {
        // Returns nothing when no alert shows. An alert left from an earlier call would be taken
        // for the answer to this one, so callers have to close it first.
        model->wallpaperCheckVersion();
        EXPECT_TRUE(lastAddress().starts_with(content("ini/version.php?v=")));
        EXPECT_EQ(lastRequest().timeout, 6);
        answerLast(answerBody);
        auto alert = kit::AlertView::showingAlert();
        if (!alert) return std::nullopt;
        return alert->message();
    }
};

TEST_F(VersionNoticeTest, NewerVersionsAreFoundPartByPart) {
    struct Case {
        std::string local;
        std::string answer;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"2.3.0", R"({"version":"2.3.1","url":"http://store.test/a"})", "发现新的版本(2.3.1),是否进行更新?"},
        {"2.3.0", R"({"version":"2.3.0","url":"http://store.test/a"})", std::nullopt},
        {"2.3.0", R"({"version":"2.3","url":"http://store.test/a"})", std::nullopt},
        {"2.3.0", R"({"version":"2.2.9","url":"http://store.test/a"})", std::nullopt},
        {"1.2.10", R"({"version":"1.3","url":"http://store.test/a"})", "发现新的版本(1.3),是否进行更新?"},
        {"1.3", R"({"version":"1.2.10","url":"http://store.test/a"})", std::nullopt},
        {"1.2.1", R"({"version":"1.3","url":"http://store.test/a"})", "发现新的版本(1.3),是否进行更新?"},
        {"2.3.0", R"({"version":"2.10","url":"http://store.test/a"})", "发现新的版本(2.10),是否进行更新?"},
        {"2.3.0", R"({"version":"3.0.0.1","url":"http://store.test/a"})",
         "发现新的版本(3.0.0),是否进行更新?"},
        {"2.3.0", R"({"version":"2.4","url":"http://store.test/a"})", "发现新的版本(2.4),是否进行更新?"},
        {"2.3.0", R"({"version":3,"url":"http://store.test/a"})", "发现新的版本(3),是否进行更新?"},
        {"2.3.0", R"({"version":["9"],"url":"http://store.test/a"})", std::nullopt},
        {"2.3.0", R"({"url":"http://store.test/a"})", std::nullopt},
        {"2.3.0", R"({"version":"9.0"})", std::nullopt},  // no address to offer
        {"2.3.0", R"([1])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local + " " + c.answer);
        // A new model per case, because a model remembers the address of an earlier answer and the
        // case without one would then show a notice.
        auto fresh = kit::make<WallpaperModel>();
        std::swap(model, fresh);
        useBuildVersion(c.local);
        EXPECT_EQ(check(c.answer), c.message);
        if (auto alert = kit::AlertView::showingAlert()) {
            EXPECT_EQ(alert->title(), "");
            ASSERT_EQ(alert->numberOfButtons(), 2);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
            EXPECT_EQ(alert->buttonTitleAtIndex(1), "更新");
            // Button 0 cancels: it closes the alert before the next case and must open no address.
            alert->tapButtonAtIndex(0);
            drain();
        }
        EXPECT_TRUE(kit::Application::shared().openedURLs().empty());
    }
}

TEST_F(VersionNoticeTest, UpdateOpensTheAddressOfTheLatestAnswer) {
    EXPECT_FALSE(check(R"({"version":"2.3.0","url":"http://store.test/first"})"));
    // This answer has no address of its own, yet the notice shows and the update button opens the
    // one kept from the first answer. That first answer was not newer and showed nothing, but its
    // address still counted.
    auto message = check(R"({"version":"2.4.0"})");
    ASSERT_TRUE(message);
    kit::AlertView::showingAlert()->tapButtonAtIndex(1);
    drain();
    EXPECT_EQ(kit::Application::shared().openedURLs(), std::vector<std::string>{"http://store.test/first"});
}

TEST_F(VersionNoticeTest, FailedRequestShowsNothing) {
    model->wallpaperCheckVersion();
    // With no answer there is no version to compare, so no alert may appear.
    failLast();
    EXPECT_FALSE(kit::AlertView::showingAlert());
}

}  // namespace
}  // namespace talvex::test
