// The search panel as the user drives it: talvex --headless --script - against the demo server, fed one
// command at a time, with the screen read back through its view dumps.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

namespace talvex::test {
namespace {

class SearchProgramTest : public ProgramFixture {
  protected:
    // The list's search button opens the panel, once the list's slides have ended.
    static void openPanel(Program& program) {
        program.send("wait 2");
        program.send("tap 29 50");
        program.send("wait 1");
    }
    static void search(Program& program, const std::string& word) {
        program.send("tap 100 45");
        program.send("type " + word);
        program.send("key return");
        program.send("wait 1");
    }
    // The addresses of the pictures shown that hold part.
    static std::vector<std::string> pictures(const kit::Value& screen, const std::string& part) {
        std::vector<std::string> found;
        auto images = shown(screen, "ImageView");
        for (const auto& row : shown(screen, "VelkUIImageView")) images.push_back(row);
        for (const auto& image : images) {
            auto address = kit::text(image, "image").value_or("");
            if (address.find(part) != std::string::npos) found.push_back(address);
        }
        return found;
    }
};

TEST_F(SearchProgramTest, TypedAndRecommendedWordsShowTheirResultsAndAnUnknownOneShowsNone) {
    ASSERT_TRUE(started);
    auto program = launch("home");
    openPanel(*program);
    program->send("waitimage recommend/ 20");

    // A typed word: the list is titled with it and shows the thumbnails of its results.
    search(*program, "星空");
    program->send("waitimage thumb/ 20");
    auto screen = dump(*program);
    EXPECT_EQ(listTitle(screen), "星空");
    EXPECT_FALSE(pictures(screen, "/thumb/").empty());
    EXPECT_EQ(requests("/iosquery", "word", "星空"), 1);

    // A recommended picture (the third word, 猫咪): after the list has restarted, its results.
    openPanel(*program);
    program->send("tapimage recommend/3");
    program->send("wait 1");
    program->send("waitimage thumb/ 20");
    screen = dump(*program);
    EXPECT_EQ(listTitle(screen), "猫咪");
    EXPECT_FALSE(pictures(screen, "/thumb/").empty());
    EXPECT_EQ(requests("/iosquery", "word", "猫咪"), 1);

    // A word nothing matches: the no-result picture.
    openPanel(*program);
    program->send("tap 100 45");
    program->send("key backspace");
    program->send("key backspace");
    search(*program, "没有这个词");
    program->send("waitimage nosearchdata 20");
    screen = dump(*program);
    EXPECT_EQ(listTitle(screen), "没有这个词");
    EXPECT_TRUE(pictures(screen, "/thumb/").empty());
    EXPECT_TRUE(quit(*program)) << readFile(output());

    EXPECT_EQ(requests("/editorrecommend.gif", "subject", "3"), 1);
    EXPECT_EQ(requests("/search.gif", "t", "click"), 2);
}

TEST_F(SearchProgramTest, WithoutTheWordsTheErrorPanelShowsAndItsRefreshBringsTheRows) {
    ASSERT_TRUE(started);
    ASSERT_TRUE(server->setFault("/hotsearch*", "status:500"));
    auto program = launch("empty-home");
    openPanel(*program);
    program->send("waitimage searchdataerror 20");
    auto screen = dump(*program);
    EXPECT_TRUE(pictures(screen, "recommend/").empty());

    server->clearFaults();
    program->send("tapimage errorRefreshBtn");
    program->send("waitfor 请求成功。 20");
    program->send("waitimage recommend/ 20");
    program->send("wait 1");
    screen = dump(*program);
    EXPECT_FALSE(pictures(screen, "recommend/").empty());
    EXPECT_TRUE(pictures(screen, "searchdataerror").empty());
    EXPECT_TRUE(quit(*program)) << readFile(output());
}

}  // namespace
}  // namespace talvex::test
