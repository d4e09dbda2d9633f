// The list and its browser as the user drives them against the demo server: a browser a push closed
// opens again at the tapped picture, a page the grid asked for reaches a browser opened meanwhile, and a
// category picked after a search is titled with its decoded name.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace talvex::test {
namespace {

class ListAndBrowserProgramTest : public ProgramFixture {
  protected:
    // Picks a category in the menu and waits for its thumbnails.
    static void pickCategory(Program& program, const std::string& name) {
        program.send("tap 294 49");
        program.send("waitfor " + name + " 20");
        program.send("tapon " + name);
        program.send("wait 1");
        program.send("waitimage thumb/ 20");
        program.send("wait 2");
    }
    // Drags the grid towards its end, count times.
    static void scrollDown(Program& program, int count) {
        for (int i = 0; i < count; ++i) program.send("drag 160 500 160 120 0.3");
        program.send("wait 1");
    }
    // The picture id of the lowest thumbnail wholly on screen ("" when none).
    static std::string lowestThumbnail(const kit::Value& screen) {
        std::string id;
        double lowest = -1;
        for (const auto& cell : shown(screen, "CollectionViewCell")) {
            const double y = kit::doubleValue(kit::get(cell, "frame")[1]);
            if (y < 0 || y + 162 > 568 || y <= lowest) continue;
            std::vector<kit::Value> images;
            collect(cell, "ImageView", images);
            for (const auto& image : images) {
                const std::string address = kit::text(image, "image").value_or("");
                const auto at = address.find("/thumb/");
                if (at == std::string::npos) continue;
                id = address.substr(at + 7, address.find(".jpg") - at - 7);
                lowest = y;
            }
        }
        return id;
    }
    // The addresses of the browser's shown pictures.
    static std::vector<std::string> browserPictures(const kit::Value& screen) {
        std::vector<std::string> out;
        for (const auto& view : shown(screen, "ZBTapDetectingImageView"))
            if (auto address = kit::text(view, "image")) out.push_back(*address);
        return out;
    }
    // Closes the browser with downward swipes (the first may only close the slide-down hint), so that
    // the list lets it go before the program quits.
    void closeBrowser(Program& program) {
        for (int i = 0; i < 2 && !browserPictures(dump(program)).empty(); ++i) {
            program.send("swipe down");
            program.send("wait 2");
        }
        EXPECT_TRUE(browserPictures(dump(program)).empty());
    }
    // The width of the browser's paging content, in pages of the screen's width.
    static int browserPages(const kit::Value& screen) {
        for (const auto& view : shown(screen, "ScrollView")) {
            const kit::Value& size = kit::get(view, "contentSize");
            if (kit::doubleValue(kit::get(view, "frame")[2]) == 320 && kit::doubleValue(size[1]) == 568)
                return int(kit::doubleValue(size[0]) / 320);
        }
        return 0;
    }
};

TEST_F(ListAndBrowserProgramTest, ABrowserAPushClosedOpensAgainAtTheTappedPicture) {
    ASSERT_TRUE(started);
    auto program = launch();
    program->send("tapimage thumb/");
    program->send("wait 2");
    ASSERT_FALSE(browserPictures(dump(*program)).empty()) << readFile(output());
    program->send("tapon 取消");  // the once-a-day promotion of a browser opened from the daily list

    // A pushed category closes the browser and switches the list; its second page makes it longer than
    // the daily page the browser counted.
    program->send("background");
    program->send(R"(push {"acForza0":"cate","acForza1":"1","acForza2":"风景"})");
    program->send("foreground");
    program->send("wait 2");
    program->send("waitimage thumb/ 20");
    program->send("wait 2");
    kit::Value screen;
    for (int i = 0; i < 12 && requests("/wallpapers.php", "p", "2") == 0; ++i) {
        scrollDown(*program, 1);
        screen = dump(*program);  // the program has carried the commands out
    }
    ASSERT_EQ(requests("/wallpapers.php", "p", "2"), 1)
        << listTitle(screen) << ", browser pictures " << browserPictures(screen).size() << ", cells "
        << shown(screen, "CollectionViewCell").size() << "\n"
        << readFile(output());
    program->send("wait 3");
    scrollDown(*program, 8);
    program->send("wait 3");  // the thumbnails of the cells the grid reused have loaded
    const std::string id = lowestThumbnail(dump(*program));
    ASSERT_FALSE(id.empty());

    program->send("tapimage thumb/" + id + ".jpg");
    // The picture shows once it has loaded.
    const auto showsTapped = [&] {
        const auto pictures = browserPictures(dump(*program));
        return std::any_of(pictures.begin(), pictures.end(), [&](const std::string& address) {
            return address.find("id=" + id + "&") != std::string::npos;
        });
    };
    bool shows = false;
    for (int i = 0; i < 20 && !(shows = showsTapped()); ++i) program->send("wait 1");
    EXPECT_TRUE(shows) << "the browser does not show the tapped picture " << id << " but "
                       << kit::Value(browserPictures(dump(*program))).dump();
    closeBrowser(*program);
    EXPECT_TRUE(quit(*program)) << readFile(output());
}

TEST_F(ListAndBrowserProgramTest, APageTheGridAskedForReachesABrowserOpenedMeanwhile) {
    ASSERT_TRUE(started);
    auto program = launch();
    pickCategory(*program, "风景");
    // The grid's load-more asks for the second page, answered after 5 s (within the 8 s a page may take);
    // a thumbnail opens meanwhile.
    dump(*program);  // the first page has shown before the pages slow down
    ASSERT_TRUE(server->setFault("/wallpapers.php", "delay:5"));
    scrollDown(*program, 6);
    program->send("wait 1");
    program->send("tapimage thumb/");
    int pages = 0;
    for (int i = 0; i < 5 && (pages = browserPages(dump(*program))) == 0; ++i) program->send("wait 1");
    ASSERT_EQ(pages, 31) << "the banner's picture and the first page";
    program->send("wait 9");
    const auto screen = dump(*program);
    ASSERT_EQ(requests("/wallpapers.php", "p", "2"), 1);
    EXPECT_EQ(browserPages(screen), 61) << "the second page reaches the open browser";
    server->clearFaults();
    closeBrowser(*program);
    EXPECT_TRUE(quit(*program)) << readFile(output());
}

TEST_F(ListAndBrowserProgramTest, ACategoryPickedAfterASearchIsTitledWithItsName) {
    ASSERT_TRUE(started);
    auto program = launch();
    program->send("tap 29 50");
    program->send("wait 1");
    program->send("tap 100 45");
    program->send("type 星空");
    program->send("key return");
    program->send("wait 1");
    program->send("waitimage thumb/ 20");
    program->send("wait 2");
    ASSERT_EQ(listTitle(dump(*program)), "星空");

    pickCategory(*program, "动漫");
    EXPECT_EQ(listTitle(dump(*program)), "动漫");
    EXPECT_TRUE(quit(*program)) << readFile(output());
}

}  // namespace
}  // namespace talvex::test
