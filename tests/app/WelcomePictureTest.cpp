/*
 * Plays the server for the model's welcome picture download, which takes two requests in a row:
 * one for JSON naming a dated picture, and one for the picture itself if it is newer and its name
 * is usable. A test calls refresh for the first step and, when that reports a download, deliver
 * for the second, because deliver answers whichever request is last. The outcome is read from the
 * welcomePics folder and from the "welcomePicture" setting, which together decide what the next
 * refresh accepts. The closing test uses the same fixture for the upload of a push token.
 */
#include "ModelFixture.h"

#include "kit/graphics/Image.h"
#include "kit/net/HttpRequest.h"

namespace talvex::test {
namespace {

class WelcomePictureTest : public ModelFixture {
  protected:
    std::filesystem::path folder() const { return documents() / "welcomePics"; }
    // The date goes into the JSON as it stands, so the caller picks its type: R"("100")" makes a
    // string, "99" a number. The id and pic are put between quotes without escaping.
    static std::string welcome(const std::string& date, const std::string& id, const std::string& pic) {
        return R"({"date":)" + date +
               R"(,"root_site":"http://pics.test/","wallpaper":{"1":{"wallpaper":[{"pic":")" + pic +
               R"(","id":")" + id + R"("}]}}})";
    }
    // Asks for the welcome information and answers it; says whether a download was asked for.
    bool refresh(const std::string& answerBody) {
        auto before = requestCount();
        model->wallpaperDownloadWelcomePicture();
        EXPECT_EQ(lastAddress(), content("welcome.php?" + tail()));
        EXPECT_EQ(lastRequest().timeout, 6);
        answerLast(answerBody);
        // The information request accounts for one of the two, so the second is the picture's. A
        // refused answer leaves the count at before + 1.
        return requestCount() == before + 2;
    }
    void deliver(std::size_t bytes, int status = 200) {
        // Requests are numbered from 0, so the last one is requestCount() - 1.
        transport->respond(requestCount() - 1, status, {{"Content-Type", "image/jpeg"}},
                           std::string(bytes, 'x'));
        drain();
    }
    kit::Value stored() const { return defaults().objectForKey("welcomePicture"); }
};

TEST_F(WelcomePictureTest, NewerPictureIsDownloadedAndRecorded) {
    ASSERT_TRUE(refresh(welcome(R"("1700000000")", "12", "2014/01/c.jpg")));
    EXPECT_EQ(lastAddress(), "http://pics.test/2014/01/c.jpg");
    EXPECT_EQ(lastRequest().timeout, 24);
    deliver(11264);
    // This is the smallest size kept: 11264 / 1024 is 11 whole kilobytes, while the 11263 bytes of
    // the next test still count as 10.
    EXPECT_EQ(kit::AppHome::fileSize(folder() / "12.jpg"), 11264u);
    EXPECT_EQ(stored(), (kit::Value{{"time", "1700000000"}, {"name", "12.jpg"}}));

    // A newer one replaces it; the date is kept as it came.
    ASSERT_TRUE(refresh(welcome("1700000100", "13", "d.png")));
    deliver(20000);
    EXPECT_FALSE(kit::AppHome::exists(folder() / "12.jpg"));
    EXPECT_TRUE(kit::AppHome::exists(folder() / "13.png"));
    // The date came as a JSON number this time and is stored as a number, not turned into the
    // string of the first round.
    EXPECT_EQ(stored(), (kit::Value{{"time", 1700000100}, {"name", "13.png"}}));
}

TEST_F(WelcomePictureTest, OnlyAWholePictureAboveTenKilobytesIsKept) {
    struct Case {
        const char* name;
        std::size_t bytes;
        int status;
        // The raw string includes the quotes, so the default is a JSON string, newer than the
        // recorded "100". The last two rows replace it.
        std::string date = R"("200")";
    };
    const Case cases[] = {
        {"at ten kilobytes", 11263, 200},
        {"not found", 20000, 404},
        {"a server error", 20000, 500},
        {"empty", 0, 200},
        {"larger than the cover reads", kit::Image::kMaxFileBytes + 1, 200},
        {"a time above what the settings hold", 20000, 200, "10000000000000000000"},
        {"a time holding a NUL", 20000, 200, R"("300\u0000")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier picture, kept and recorded.
        kit::AppHome::removeAll(folder() / "13.jpg");
        ASSERT_TRUE(kit::AppHome::makeDirectories(folder()));
        ASSERT_TRUE(kit::AppHome::writeAtomically(folder() / "12.jpg", std::string(12000, 'x')));
        defaults().setObject(kit::Value{{"time", "100"}, {"name", "12.jpg"}}, "welcomePicture");
        // Both odd dates still pass as newer, so the picture is asked for and the refusal comes
        // after delivery. 10000000000000000000 is above the largest signed 64-bit value,
        // 9223372036854775807.
        ASSERT_TRUE(refresh(welcome(c.date, "13", "d.jpg")));
        deliver(c.bytes, c.status);
        EXPECT_FALSE(kit::AppHome::exists(folder() / "13.jpg"));
        EXPECT_TRUE(kit::AppHome::exists(folder() / "12.jpg"));
        EXPECT_EQ(stored(), (kit::Value{{"time", "100"}, {"name", "12.jpg"}}));
    }
    // The last round left "100" and 12.jpg recorded. This time the picture request fails outright
    // instead of being answered with a bad status or size.
    ASSERT_TRUE(refresh(welcome(R"("200")", "13", "d.jpg")));
    failLast();
    EXPECT_FALSE(kit::AppHome::exists(folder() / "13.jpg"));
    EXPECT_EQ(kit::get(stored(), "name"), "12.jpg");
}

TEST_F(WelcomePictureTest, NothingIsDownloadedWithoutANewUsablePicture) {
    defaults().setObject(kit::Value{{"time", "100"}, {"name", "12.jpg"}}, "welcomePicture");
    // Dates have to be compared as numbers: as text, 99 would sort after 100 and the older row
    // would count as newer. In the row with the same file name, id 12 and the extension of
    // other/c.jpg give 12.jpg, which is already recorded, so the newer date alone is not enough.
    const std::pair<const char*, std::string> table[] = {
        {"same date", welcome(R"("100")", "13", "d.jpg")},
        {"older date", welcome("99", "13", "d.jpg")},
        {"no date", R"({"wallpaper":{"1":{"wallpaper":[{"pic":"d.jpg","id":"13"}]}}})"},
        {"same file name", welcome(R"("200")", "12", "other/c.jpg")},
        {"wallpaper an array",
         R"({"date":"200","wallpaper":[{"1":{"wallpaper":[{"pic":"d.jpg","id":"13"}]}}]})"},
        {"empty picture list", R"({"date":"200","wallpaper":{"1":{"wallpaper":[]}}})"},
        {"empty id", welcome(R"("200")", "", "d.jpg")},
        {"empty pic", welcome(R"("200")", "13", "")},
        {"id climbing out", welcome(R"("200")", "../13", "d.jpg")},
        {"id with a slash", welcome(R"("200")", "a/13", "d.jpg")},
        {"id with a space", welcome(R"("200")", "1 3", "d.jpg")},
        {"pic without a dot", welcome(R"("200")", "13", "picture")},
        {"dot only in a folder", welcome(R"("200")", "13", "v1.2/picture")},
        {"long extension", welcome(R"("200")", "13", "d.jpegxl")},
        {"extension with a slash", welcome(R"("200")", "13", "d./x")},
        {"empty extension", welcome(R"("200")", "13", "d.")},
        {"extension with a query", welcome(R"("200")", "13", "d.jpg?x=1")},
        {"answer an array", "[1]"},
    };
    // No row may change the setting, so every row is measured against the same recorded date and
    // name.
    for (const auto& [name, body] : table) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(refresh(body));
    }
    EXPECT_EQ(stored(), (kit::Value{{"time", "100"}, {"name", "12.jpg"}}));
}

TEST_F(WelcomePictureTest, ValuesLongerThanTheyCanBeAreRefusedAndTheSettingsStaySavable) {
    // The refused lengths are 34603008 and 33 digits for the date and 129 characters for the id.
    // The last line of the test shows that 32 digits and 128 characters still pass.
    const std::string cases[] = {
        welcome(R"(")" + std::string(33 << 20, '9') + R"(")", "12", "c.jpg"),
        welcome(R"(")" + std::string(33, '9') + R"(")", "12", "c.jpg"),
        welcome(R"("100")", std::string(129, 'a'), "c.jpg"),
    };
    for (const auto& body : cases) {
        SCOPED_TRACE(body.size());
        EXPECT_FALSE(refresh(body));
        EXPECT_TRUE(stored().is_null());
    }
    // A later setting reaches the disk.
    defaults().setObject(kit::Value("after"), "later");
    EXPECT_TRUE(defaults().synchronize());
    ASSERT_TRUE(refresh(welcome(R"(")" + std::string(32, '9') + R"(")", std::string(128, 'a'), "c.jpg")));
}

TEST_F(WelcomePictureTest, SafeNamesAreAccepted) {
    // The dot in the folder x.y must not be taken for the start of the extension, and the
    // extension keeps its capitals.
    ASSERT_TRUE(refresh(welcome(R"("100")", "a_B-9", "x.y/p.JPEG")));
    deliver(12000);
    EXPECT_EQ(kit::get(stored(), "name"), "a_B-9.JPEG");
}

TEST_F(WelcomePictureTest, StoredNameOutsideTheFolderIsNeverDeleted) {
    // This file lies one level above the picture folder, exactly where the stored name
    // "../Catalog.dat" leads.
    ASSERT_TRUE(kit::AppHome::writeAtomically(documents() / "Catalog.dat", "{}"));
    int date = 200;
    // "." names the folder itself, with the new picture in it.
    for (const char* name : {"../Catalog.dat", "."}) {
        SCOPED_TRACE(name);
        defaults().setObject(kit::Value{{"time", "100"}, {"name", name}}, "welcomePicture");
        // The number serves as both date and id. It grows to 201 and then 202, so each round has a
        // date newer than 100 and a file name of its own.
        auto id = std::to_string(++date);
        ASSERT_TRUE(refresh(welcome('"' + id + '"', id, "d.jpg")));
        deliver(12000);
        EXPECT_TRUE(kit::AppHome::exists(documents() / "Catalog.dat"));
        EXPECT_TRUE(kit::AppHome::exists(folder() / (id + ".jpg")));
        EXPECT_EQ(kit::get(stored(), "name"), id + ".jpg");
    }
}

TEST_F(WelcomePictureTest, FailedInformationRequestChangesNothing) {
    model->wallpaperDownloadWelcomePicture();
    failLast();
    // The count of one shows that the failure led neither to a picture request nor to a second
    // try.
    EXPECT_EQ(requestCount(), 1u);
    EXPECT_TRUE(stored().is_null());
}

TEST_F(WelcomePictureTest, PushTokenIsUploadedAsLowerCaseHex) {
    std::string token;
    // The bytes run from 7 to 255 in steps of 8. The first two, 07 and 0f, need their leading
    // zero, and those from 0x87 up are negative where char is signed, so they must be read as
    // unsigned to give two digits.
    for (int i = 0; i < 32; ++i) token += static_cast<char>(i * 8 + 7);
    model->saveToken(token);
    auto request = lastRequest();
    EXPECT_EQ(request.url, content("collect.php?" + tail()));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "t=070f171f272f373f474f575f676f777f878f979fa7afb7bfc7cfd7dfe7eff7ff");
    EXPECT_EQ(kit::headerValue(request.headers, "Content-Type"),
              "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(request.timeout, kit::HttpRequest::kDefaultTimeout);
    answerLast("ok");
    EXPECT_TRUE(delegate->events.empty());
}

}  // namespace
}  // namespace talvex::test
