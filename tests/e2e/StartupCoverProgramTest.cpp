// The start of the program as a script sees it: talvex --headless --script - against the demo server.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

namespace talvex::test {
namespace {

class StartupCoverProgramTest : public ProgramFixture {
  protected:
    // Where the topmost full-screen picture on screen came from; "<none>" without one.
    static std::string coverPicture(const kit::Value& screen) {
        std::string shows = "<none>";
        for (const auto& view : shown(screen, "ImageView"))
            if (kit::get(view, "frame") == kit::Value::array({0.0, 0.0, 320.0, 568.0}))
                shows = kit::text(view, "image").value_or("<none>");
        return shows;
    }
};

// The first command sees what a window first shows: the start-up cover with its picture, the built-in
// one at a first launch and the one downloaded meanwhile at the next.
TEST_F(StartupCoverProgramTest, TheFirstCommandSeesTheCoverWithItsPicture) {
    ASSERT_TRUE(started);
    const fs::path programHome = home() / "program";
    const fs::path downloads = programHome / "Documents" / "welcomePics";
    {
        Program program(programHome, settings(), output());
        ASSERT_TRUE(program.running());
        EXPECT_EQ(coverPicture(dump(program)), "test_cover1136");
        // The welcome picture is downloaded a few seconds after the start, and then named in the defaults.
        int asked = 0;
        auto downloaded = [&] {
            const fs::path file = home() / ("defaults" + std::to_string(++asked) + ".json");
            program.send("wait 0.5");
            program.send("defaults " + file.string());
            std::optional<kit::Value> values;
            runUntil([&] { return fs::exists(file) && (values = kit::parseJson(readFile(file))); }, 60);
            return values && kit::text(kit::get(*values, "welcomePicture"), "name").has_value();
        };
        EXPECT_TRUE(runUntil(downloaded, 60)) << readFile(output());
        EXPECT_TRUE(quit(program));
    }
    Program program(programHome, settings(), output());
    ASSERT_TRUE(program.running());
    const std::string shows = coverPicture(dump(program));
    EXPECT_TRUE(shows.starts_with(downloads.string() + "/")) << shows;
    EXPECT_TRUE(quit(program));
}

}  // namespace
}  // namespace talvex::test
