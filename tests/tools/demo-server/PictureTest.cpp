// Generated pictures: sizes and formats, the same for a seed, distinct per picture, kept on disk.
#include "DemoServerTest.h"
#include "kit/graphics/ImageCodec.h"

#include <gmock/gmock.h>

#include <ctime>
#include <fstream>
#include <thread>

namespace talvex::demo::testing {
namespace {

using PictureTest = DemoServerTest;

TEST_F(PictureTest, EveryKindHasItsSizeAndFormat) {
    // A day header picture and a banner picture of the first pages.
    const kit::Value daily = getJson("/wallpapers.php?cate_id=200&p=1&t=0&v=1");
    const std::string day = kit::text(kit::get(kit::get(daily, "wallpaper"), 0), "id").value_or("");
    const kit::Value category = getJson("/wallpapers.php?cate_id=5&p=1&t=0&v=1");
    const std::string banner = kit::text(kit::get(kit::get(category, "banner"), 0), "banner_id").value_or("");

    struct Case {
        std::string target;
        std::string type;
        int width, height;
    };
    const Case cases[] = {
        {"/thumb/10001.jpg?v=1", "image/jpeg", 212, 324},
        {"/download.php?id=10001&v=1", "image/jpeg", 640, 1136},
        {"/day/" + day + ".jpg", "image/jpeg", 640, 510},
        // A day's text covers the header's lower 100 points, a caption the banner below its top 43.5.
        {"/layer.php?id=" + day + "&v=1", "image/png", 640, 200},
        {"/banner/" + banner + ".jpg?v=1", "image/jpeg", 640, 510},
        {"/caption/" + banner + ".png?v=1", "image/png", 640, 423},
        {"/ad/pravik.jpg", "image/jpeg", 640, 160},
        {"/recommend/1.jpg", "image/jpeg", 640, 220},
    };
    for (const auto& c : cases) {
        auto answer = get(c.target);
        ASSERT_TRUE(answer) << c.target;
        EXPECT_EQ(answer->status, 200) << c.target;
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.type) << c.target;
        auto bitmap = kit::decodeImage(answer->body);
        ASSERT_TRUE(bitmap) << c.target;
        EXPECT_EQ(bitmap->width, c.width) << c.target;
        EXPECT_EQ(bitmap->height, c.height) << c.target;
    }
}

TEST_F(PictureTest, UnknownPicturesAreNotFound) {
    for (const char* target : {"/thumb/1.jpg", "/thumb/x.jpg", "/thumb/-10001.jpg",
                               "/download.php?id=", "/download.php?id=1", "/layer.php?id=10001",
                               "/recommend/0.jpg", "/recommend/99.jpg", "/welcome/1.jpg", "/caption/1.png"}) {
        auto answer = get(target);
        ASSERT_TRUE(answer) << target;
        EXPECT_EQ(answer->status, 404) << target;
    }
}

TEST_F(PictureTest, PicturesAreTheSameForASeedAndDistinctFromEachOther) {
    const std::string first = get("/download.php?id=10001&v=1")->body;
    const std::string second = get("/download.php?id=10002&v=1")->body;
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "pictures-1-v2" / "full" / "10001.jpg"));

    // A fresh data folder draws them again, byte for byte; another seed draws others.
    std::filesystem::remove_all(dir_ / "data");
    start();
    EXPECT_EQ(get("/download.php?id=10001&v=1")->body, first);
    start({}, 2);
    EXPECT_NE(get("/download.php?id=10001&v=1")->body, first);
}

TEST_F(PictureTest, KeptPicturesAreServedFromTheirFiles) {
    const auto file = dir_ / "data" / "pictures-1-v2" / "thumb" / "10003.jpg";
    const std::string drawn = get("/thumb/10003.jpg?v=1")->body;
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "kept";
    EXPECT_EQ(get("/thumb/10003.jpg?v=1")->body, "kept");
    EXPECT_NE(drawn, "kept");
}

TEST_F(PictureTest, DayOverlaysAreKeptPerDate) {
    // Header ids are the same every day while the date drawn on their overlay moves on: a data folder
    // kept from an earlier day must not hand out that day's overlay.
    const kit::Value daily = getJson("/wallpapers.php?cate_id=200&p=1&t=0&v=1");
    const kit::Value& day = kit::get(kit::get(daily, "wallpaper"), 0);
    const std::string id = kit::text(day, "id").value_or("");
    const std::time_t seconds = std::stoll(kit::text(day, "d").value_or("0"));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);

    auto overlay = get("/layer.php?id=" + id + "&v=1");
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(kit::decodeImage(overlay->body));
    EXPECT_TRUE(
        std::filesystem::exists(dir_ / "data" / "pictures-1-v2" / "layer" / (id + "-" + date + ".png")));
}

TEST_F(PictureTest, PicturesAskedForTogetherAllArriveAlike) {
    std::vector<std::thread> clients;
    std::vector<std::string> bodies(8);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        clients.emplace_back([&, i] {
            auto answer = get("/download.php?id=10004&v=1");
            if (answer) bodies[i] = answer->body;
        });
    }
    for (auto& c : clients) c.join();
    for (const auto& body : bodies) {
        EXPECT_FALSE(body.empty());
        EXPECT_EQ(body, bodies[0]);
    }
}

}  // namespace
}  // namespace talvex::demo::testing
