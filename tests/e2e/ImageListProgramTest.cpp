// The wallpaper lists as the user drives them: talvex --headless --script - against the demo server,
// fed one command at a time, with the screen read back through its view dumps.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

namespace talvex::test {
namespace {

class ImageListProgramTest : public ProgramFixture {
  protected:
    fs::path programHome() const { return home() / "program"; }
    // The pictures of the demo server's first daily page (three days).
    static int firstDailyPage() {
        const kit::Value page = demo::DemoContent(demo::DemoServer::Options().seed, 0).page("200", 1, "");
        int n = 0;
        for (const auto& day : kit::get(page, "wallpaper")) n += int(kit::get(day, "d_wallpaper").size());
        return n;
    }
    // The pictures the list's grid read at its last reload, over all its sections.
    static int gridItems(const kit::Value& screen) {
        int sum = 0;
        for (const auto& grid : shown(screen, "CollectionView"))
            for (const auto& count : kit::get(grid, "itemCounts")) sum += kit::intValue(count);
        return sum;
    }
};

TEST_F(ImageListProgramTest, BrowsesPagesUpdatesAndComesBackFromItsSnapshot) {
    ASSERT_TRUE(started);
    {
        Program program(programHome(), settings(), home() / "output.txt");
        ASSERT_TRUE(program.running());
        program.send("waitfor 每日精选 60");
        program.send("wait 3");
        auto screen = dump(program);
        EXPECT_FALSE(shown(screen, "HeaderView").empty()) << "the daily list shows its days";
        EXPECT_EQ(gridItems(screen), firstDailyPage()) << "the first daily page";

        // A category from the menu: its banner and its first 30 thumbnails.
        program.send("tap 294 49");
        program.send("waitfor 风景 20");
        program.send("tapon 风景");
        program.send("wait 3");
        screen = dump(program);
        EXPECT_EQ(requests("/wallpapers.php", "cate_id", "1"), 1);
        EXPECT_TRUE(shown(screen, "HeaderView").empty());
        EXPECT_FALSE(shown(screen, "CollectionViewCell").empty());
        EXPECT_EQ(gridItems(screen), 30) << "the category's first page";
        bool banner = false;
        for (const auto& image : shown(screen, "ImageView"))
            banner = banner || kit::text(image, "image").value_or("").find("/banner/") != std::string::npos;
        EXPECT_TRUE(banner) << "the category's banner shows";

        // Published while the program runs: a pull-down finds the new pictures.
        ASSERT_TRUE(server->publish("1", 5).has_value());
        program.send("drag 160 200 160 480 0.6");
        // A text that does not show in time ends the script, and no later dump comes.
        program.send("waitfor 更新了5张壁纸 20");

        // Scrolling to the end asks for the next page.
        for (int i = 0; i < 12 && requests("/wallpapers.php", "p", "2") == 0; ++i) {
            program.send("drag 160 500 160 120 0.3");
            program.send("wait 1");
            dump(program);
        }
        EXPECT_EQ(requests("/wallpapers.php", "p", "2"), 1);
        program.send("wait 3");
        EXPECT_EQ(gridItems(dump(program)), 60) << "the second page follows the first";
        EXPECT_TRUE(quit(program)) << readFile(home() / "output.txt");
    }

    // Without the server, a new run shows the stored daily list at its rest position.
    server->stop();
    Program program(programHome(), settings(), home() / "output2.txt");
    program.send("waitfor 每日精选 60");
    program.send("wait 5");
    auto screen = dump(program);
    auto headers = shown(screen, "HeaderView");
    ASSERT_FALSE(headers.empty()) << readFile(home() / "output2.txt");
    EXPECT_EQ(kit::doubleValue(kit::get(headers.front(), "frame")[1]), 0);
    EXPECT_TRUE(shown(screen, "CollectionViewCell").size() > 0);
    EXPECT_EQ(gridItems(screen), firstDailyPage()) << "the stored first daily page";
    EXPECT_TRUE(quit(program));
}

}  // namespace
}  // namespace talvex::test
