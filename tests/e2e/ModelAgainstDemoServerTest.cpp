/*
 * Runs WallpaperModel over the real network layer against a demo server started by the fixture,
 * which also points the process-wide settings at the server's port and gives the model a recording
 * delegate. A test calls a model method, waits with next() for the callback's line and reads the
 * payload from recorder->answer. One test walks through the model's requests and ends with a ping;
 * the other serves malformed answers and checks that the stored files and times stay as they were.
 */
#include "../app/RecordingDelegate.h"
#include "DemoServer.h"
#include "DemoSettings.h"
#include "HTTPService/PingbackService.h"
#include "WallpaperModel/WallpaperModel.h"

#include "kit/base/Make.h"
#include "kit/net/Transport.h"
#include "kit/runtime/Dispatch.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

namespace talvex::test {
namespace {

class ModelAgainstDemoServerTest : public kit::testing::Environment {
  protected:
    ModelAgainstDemoServerTest() {
        useRealTime();
        demo::DemoServer::Options options;
        options.dataDir = home() / "demo-data";
        options.logFile = home() / "ping.log";
        server = std::make_unique<demo::DemoServer>(options);
        std::string error;
        // Port 0 lets the system pick a free one, so the settings can be built only after the
        // start. A constructor cannot abort the test, so the result is kept in started and each
        // test asserts it first.
        started = server->start(0, &error);
        EXPECT_TRUE(started) << error;
        kit::Settings::setCurrent(demo::demoSettings(server->port()));
        kit::Bundle::setResourceRoot(TALVEX_SOURCE_DIR "/resources");
        kit::Transport::setShared(nullptr);  // the real network
        WallpaperModel::forgetPhotoDetaiInfoForTesting();
        model = kit::make<WallpaperModel>();
        model->setDelegrate(recorder);
    }
    ~ModelAgainstDemoServerTest() override {
        server->stop();
        // Settings are shared by the whole process; resetting them keeps later tests from
        // addressing the stopped server.
        kit::Settings::setCurrent(kit::Settings());
        WallpaperModel::forgetPhotoDetaiInfoForTesting();
    }

    // Waits for the next callback; its line.
    std::string next() {
        // Counts only what arrives from here on: with 3 events recorded it waits for a fourth.
        // Call it right after the request, before anything else runs the loop, or the callback is
        // already counted and the wait times out.
        auto count = recorder->events.size();
        if (!runUntil([&] { return recorder->events.size() > count; }, 15)) return "<none>";
        return recorder->events.back();
    }

    std::unique_ptr<demo::DemoServer> server;
    bool started = false;
    std::shared_ptr<RecordingDelegate> recorder = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WallpaperModel> model;
};

TEST_F(ModelAgainstDemoServerTest, BrowsesSearchesAndReports) {
    ASSERT_TRUE(started);

    model->wallpaperCatalogListData();
    EXPECT_EQ(next(), "Catalog 200");
    ASSERT_TRUE(recorder->answer.is_array());
    EXPECT_GE(recorder->answer.size(), 2u);
    ASSERT_TRUE(kit::Dispatch::waitUntilIdle(10));  // the stored copy is written after the callback
    EXPECT_TRUE(kit::AppHome::exists(kit::AppHome::documents() / "Catalog.dat"));

    model->wallpaperDataCheckUpdateTimeByCate("1", true);
    // One call gives two callbacks in this order: the result of the update check, then the list.
    EXPECT_TRUE(next().starts_with("Needed "));
    EXPECT_TRUE(next().starts_with("UpdateListComplete "));
    const auto& items = kit::get(recorder->answer, "wallpaper");
    ASSERT_TRUE(items.is_array());
    ASSERT_FALSE(items.empty());
    auto pictureId = kit::text(kit::get(items, 0), "aa");
    ASSERT_TRUE(pictureId);
    EXPECT_FALSE(model->getPicUpdateTimeByCateID("1").empty());

    model->wallpaperSearchWord("风景");
    EXPECT_EQ(next(), "Search");
    EXPECT_TRUE(kit::get(recorder->answer, "wallpaper").is_array());
    EXPECT_FALSE(kit::get(recorder->answer, "wallpaper").empty());

    model->wallpaperSearchRecommmondWordListData();
    EXPECT_EQ(next(), "Words");
    EXPECT_TRUE(kit::get(kit::get(recorder->answer, "recommend"), "recommend").is_array());

    model->wallpaperGetPicInfo(*pictureId, "", "");
    auto info = next();
    EXPECT_TRUE(info.starts_with("Info ")) << info;
    EXPECT_NE(info, "Info ");  // a description came

    PingbackService::sharedPingbackService()->doPingback_cate("1");
    // The ping is checked in the server's log rather than through the delegate; a log that cannot
    // be read yet counts as not logged, and the polling goes on.
    auto logged = [&] {
        auto log = kit::AppHome::readFile(home() / "ping.log");
        return log && log->find("cate.gif") != std::string::npos;
    };
    EXPECT_TRUE(runUntil(logged, 15));
}

TEST_F(ModelAgainstDemoServerTest, AnswersOfTheWrongTypesNeverReplaceTheStoredCopies) {
    ASSERT_TRUE(started);
    auto& defaults = kit::UserDefaults::standard();
    model->wallpaperCatalogListData();
    ASSERT_EQ(next(), "Catalog 200");
    // Kept in a variable, since the next callback replaces recorder->answer.
    auto categories = recorder->answer;
    model->wallpaperSearchRecommmondWordListData();
    ASSERT_EQ(next(), "Words");
    auto words = recorder->answer;
    ASSERT_TRUE(kit::Dispatch::waitUntilIdle(10));  // the stored copies are written after the callbacks
    const auto documents = kit::AppHome::documents();
    auto catalogFile = kit::AppHome::readFile(documents / "Catalog.dat");
    auto wordsFile = kit::AppHome::readFile(documents / "SearchRecommondWord.dat");
    // Without this, two unreadable files would compare equal below and the check would prove
    // nothing.
    ASSERT_TRUE(catalogFile && wordsFile);

    // The server's change times are newer again, and its answers come with arrays for dictionaries.
    defaults.setObject(kit::Value("1"), "WallPaperCatalogdataUpdateTime");
    defaults.setObject(kit::Value("1"), "WallPaperSearchRecommonddataUpdateTime");
    ASSERT_TRUE(server->setFault("/cates_s.php", "wrongtypes"));
    ASSERT_TRUE(server->setFault("/hotsearch.php", "wrongtypes"));

    model->wallpaperCatalogListData();
    EXPECT_EQ(next(), "Catalog 200");
    // The malformed answer is not passed on: the delegate again gets the categories of the first,
    // good answer.
    EXPECT_EQ(recorder->answer, categories);
    model->wallpaperSearchRecommmondWordListData();
    EXPECT_EQ(next(), "Words");
    EXPECT_EQ(recorder->answer, words);

    EXPECT_EQ(kit::AppHome::readFile(documents / "Catalog.dat"), catalogFile);
    EXPECT_EQ(kit::AppHome::readFile(documents / "SearchRecommondWord.dat"), wordsFile);
    // Still the old time set above, so the rejected answer did not move the stored change time
    // forward.
    EXPECT_EQ(defaults.stringForKey("WallPaperCatalogdataUpdateTime"), "1");
    EXPECT_EQ(defaults.stringForKey("WallPaperSearchRecommonddataUpdateTime"), "1");
}

}  // namespace
}  // namespace talvex::test
