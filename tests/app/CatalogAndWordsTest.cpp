/*
 * Drives the model's category list and recommended search words from request to stored copy. Both
 * first ask for a change time, fetch the data if that is newer than the stored time, and
 * otherwise, or on failure, turn to the copy in Documents. They part when no usable copy exists:
 * categories fall back to a preset list, words are fetched once more. The tests play the server by
 * answering or failing the latest request, then look at the delegate's events, the requests made,
 * the files and the stored times.
 */
#include "ModelFixture.h"

#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/KeyedArchive.h"
#include "kit/testing/CapturedLog.h"

#include <functional>

namespace talvex::test {
namespace {

// Ids tell the sources apart in the expectations: 1 is the server's list, 2 the stored copy and
// 200 the preset.
const std::string kServerList =
    R"({"cate_info":[{"cate_id":"1","cate_name":"风景"}],"default":{"default":"1"}})";
const std::string kStoredList =
    R"({"cate_info":[{"cate_id":"2","cate_name":"stored"}],"default":{"default":"2"}})";
const std::string kWords =
    R"({"hotsearch":["蓝天"],"recommend":{"recommend":[{"pic":"a.jpg","name":"n","id":"3"}]}})";
// Accepted as words although recommend holds no inner list of rows; an inner value that is present
// but is no array of objects is refused, as later tests show.
const std::string kWordsWithoutRows = R"({"hotsearch":[],"recommend":{"x":1}})";

class CatalogAndWordsTest : public ModelFixture {
  protected:
    std::filesystem::path catalogFile() const { return documents() / "Catalog.dat"; }
    std::filesystem::path wordsFile() const { return documents() / "SearchRecommondWord.dat"; }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper,
    // not the test that called it.
    static void write(const std::filesystem::path& path, const std::string& bytes) {
        ASSERT_TRUE(kit::AppHome::writeAtomically(path, bytes));
    }
    static std::optional<kit::Value> readJson(const std::filesystem::path& path) {
        auto bytes = kit::AppHome::readFile(path);
        return bytes ? kit::parseJson(*bytes) : std::nullopt;
    }
    // "-" stands for a list without a first entry, or an entry without cate_id, so that an empty
    // list can be an expected result.
    static std::string firstId(const kit::Value& list) {
        return kit::text(kit::get(list, 0), "cate_id").value_or("-");
    }
};

TEST_F(CatalogAndWordsTest, NewerListComesFromTheServerAndIsStored) {
    model->wallpaperCatalogListData();
    EXPECT_EQ(lastAddress(), content("cate_date_s.php?" + tail()));
    EXPECT_EQ(lastRequest().timeout, 6);
    answerLast(R"({"date":"100"})");
    EXPECT_EQ(lastAddress(), content("cates_s.php?" + tail()));
    EXPECT_EQ(lastRequest().timeout, 6);
    answerLast(kServerList);

    // The event carries the default category's id; the answer holds the cate_info array, not the
    // whole document.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Catalog 1"});
    EXPECT_EQ(firstId(delegate->answer), "1");
    EXPECT_EQ(defaults().stringForKey("WallPaperCatalogdataUpdateTime"), "100");
    EXPECT_EQ(readJson(catalogFile()), kit::parseJson(kServerList));
    EXPECT_NE(kit::AppHome::readFile(catalogFile())->find('\n'), std::string::npos);  // pretty-printed
}

// A source of the wrong shape is passed over like one that is absent, so the chain moves on from
// server to stored copy to preset. An empty cate_info array is still a valid list and ends the
// chain.
TEST_F(CatalogAndWordsTest, CategoryListChain) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;      // Documents/Catalog.dat before
        std::optional<std::string> changeTime;  // none: the request fails
        std::optional<std::string> serverList;  // asked only when newer; none: fails
        std::string expectedFirstId;
        // A default that is missing or of the wrong type becomes "0", and a number becomes text,
        // so 9 arrives as "9". An empty default passes unchanged from the server but becomes "0"
        // from the stored copy.
        std::string expectedDefault;
        std::size_t expectedRequests;
    };
    // In "time key wins over date" the date 999 would be newer than no stored time, yet the time
    // key beside it stops the fetch: one request is made, and the stored list with id 2 is
    // delivered.
    const Case cases[] = {
        {"offline, nothing stored: preset", std::nullopt, std::nullopt, std::nullopt, "200", "200", 1},
        {"offline: stored copy", kStoredList, std::nullopt, std::nullopt, "2", "2", 1},
        {"time key wins over date", kStoredList, R"({"time":"1","date":"999"})", std::nullopt, "2", "2", 1},
        {"time key, nothing stored: preset", std::nullopt, R"({"time":"1"})", std::nullopt, "200", "200", 1},
        {"empty change answer", kStoredList, "", std::nullopt, "2", "2", 1},
        {"no date", kStoredList, R"({"x":"1"})", std::nullopt, "2", "2", 1},
        {"server without default", std::nullopt, R"({"date":"5"})", R"({"cate_info":[{"cate_id":"8"}]})", "8",
         "0", 2},
        {"server default passes empty", std::nullopt, R"({"date":"5"})",
         R"({"cate_info":[{"cate_id":"8"}],"default":{"default":""}})", "8", "", 2},
        {"server default as a number", std::nullopt, R"({"date":"5"})",
         R"({"cate_info":[{"cate_id":"8"}],"default":{"default":9}})", "8", "9", 2},
        {"server default of the wrong type", std::nullopt, R"({"date":"5"})",
         R"({"cate_info":[{"cate_id":"8"}],"default":[{"default":"9"}]})", "8", "0", 2},
        {"stored default empty gives 0", R"({"cate_info":[{"cate_id":"2"}],"default":{"default":""}})",
         std::nullopt, std::nullopt, "2", "0", 1},
        {"server list fails: stored", kStoredList, R"({"date":"5"})", std::nullopt, "2", "2", 2},
        {"server list lacks cate_info: preset", std::nullopt, R"({"date":"5"})",
         R"({"default":{"default":"3"}})", "200", "200", 2},
        {"server cate_info not an array: stored", kStoredList, R"({"date":"5"})", R"({"cate_info":{"a":1}})",
         "2", "2", 2},
        {"unreadable stored copy: preset", "{\"cate_info\":[", std::nullopt, std::nullopt, "200", "200", 1},
        {"stored copy without cate_info: preset", R"({"default":{"default":"2"}})", std::nullopt,
         std::nullopt, "200", "200", 1},
        {"server categories that are arrays: stored", kStoredList, R"({"date":"5"})",
         R"({"cate_info":[["1","风景"]],"default":["1"]})", "2", "2", 2},
        {"stored categories that are arrays: preset", R"({"cate_info":[["2","stored"]]})", std::nullopt,
         std::nullopt, "200", "200", 1},
        {"server list without categories", std::nullopt, R"({"date":"5"})", R"({"cate_info":[]})", "-", "0",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one model and one home. A successful case leaves the time 5 behind; the
        // next answer of 5 would then not be newer, and its list would not be requested.
        kit::AppHome::removeAll(catalogFile());
        defaults().removeObjectForKey("WallPaperCatalogdataUpdateTime");
        if (c.stored) write(catalogFile(), *c.stored);
        delegate->events.clear();
        auto before = requestCount();

        model->wallpaperCatalogListData();
        if (c.changeTime)
            answerLast(*c.changeTime);
        else
            failLast();
        // A second request exists only if the change time counted as newer. Without this check the
        // answer would go to the first request again, which has already had one.
        if (requestCount() == before + 2) {
            if (c.serverList)
                answerLast(*c.serverList);
            else
                failLast();
        }
        EXPECT_EQ(requestCount(), before + c.expectedRequests);
        EXPECT_EQ(delegate->events, std::vector<std::string>{"Catalog " + c.expectedDefault});
        EXPECT_EQ(firstId(delegate->answer), c.expectedFirstId);
    }
}

// A refused answer must leave the time alone as well as the file: a new time beside old data would
// make the next check find nothing newer, and the old data would stay.
TEST_F(CatalogAndWordsTest, AnswersOfAnotherFormLeaveStoredTimeAndFile) {
    struct Case {
        const char* name;
        bool words;  // the recommended words, else the category list
        std::string body;
    };
    const Case cases[] = {
        {"list without categories", false, R"({"default":{"default":"1"}})"},
        {"categories that are arrays", false, R"({"cate_info":[["1","风景"]],"default":["1"]})"},
        {"one category that is text", false, R"({"cate_info":[{"cate_id":"1"},"2"]})"},
        {"words without hotsearch", true, R"({"recommend":{"recommend":[]}})"},
        {"recommend that is an array", true, R"({"hotsearch":["a"],"recommend":[[["a.jpg","n","3"]]]})"},
        {"rows that are arrays", true,
         R"({"hotsearch":["a"],"recommend":{"recommend":[["a.jpg","n","3"]]}})"},
        {"rows that are no array", true, R"({"hotsearch":["a"],"recommend":{"recommend":{"pic":"a.jpg"}}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& stored = c.words ? kWords : kStoredList;
        const auto file = c.words ? wordsFile() : catalogFile();
        const char* timeKey =
            c.words ? "WallPaperSearchRecommonddataUpdateTime" : "WallPaperCatalogdataUpdateTime";
        write(file, stored);
        defaults().setObject(kit::Value("50"), timeKey);
        delegate->events.clear();

        if (c.words)
            model->wallpaperSearchRecommmondWordListData();
        else
            model->wallpaperCatalogListData();
        answerLast(R"({"date":"60"})");
        answerLast(c.body);

        // Answered from the stored copy, which stays as it was.
        EXPECT_EQ(delegate->events, std::vector<std::string>{c.words ? "Words" : "Catalog 2"});
        EXPECT_EQ(delegate->answer,
                  c.words ? *kit::parseJson(kWords) : kit::get(*kit::parseJson(kStoredList), "cate_info"));
        EXPECT_EQ(defaults().stringForKey(timeKey), "50");
        // Compared byte for byte, so rewriting the same JSON in another layout would fail here
        // too.
        EXPECT_EQ(kit::AppHome::readFile(file), stored);
    }
}

TEST_F(CatalogAndWordsTest, StoredTimeIsNewerOrNot) {
    write(catalogFile(), kStoredList);
    defaults().setObject(kit::Value("60"), "WallPaperCatalogdataUpdateTime");
    model->wallpaperCatalogListData();
    // Equal times are not newer, so the question for the change time stays the only request.
    answerLast(R"({"date":"60"})");
    EXPECT_EQ(requestCount(), 1u);
    model->wallpaperCatalogListData();
    // A bare number works like text and keeps its fraction; cut to 60 it would equal the stored
    // time. Two further requests bring the count to 3.
    answerLast(R"({"date":60.5})");
    EXPECT_EQ(requestCount(), 3u);
}

TEST_F(CatalogAndWordsTest, TimeIsStoredOnlyWhenTheFileWasWritten) {
    // A folder where the file belongs: the write fails.
    ASSERT_TRUE(kit::AppHome::makeDirectories(catalogFile() / "blocked"));
    defaults().setObject(kit::Value("50"), "WallPaperCatalogdataUpdateTime");
    model->wallpaperCatalogListData();
    answerLast(R"({"date":"60"})");
    answerLast(kServerList);
    // The failed write does not keep the server's list from the delegate. It keeps the time at 50,
    // so that 60 is still newer at the next call and the list is fetched again.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Catalog 1"});
    EXPECT_EQ(defaults().stringForKey("WallPaperCatalogdataUpdateTime"), "50");

    ASSERT_TRUE(kit::AppHome::makeDirectories(wordsFile() / "blocked"));
    defaults().setObject(kit::Value("50"), "WallPaperSearchRecommonddataUpdateTime");
    model->wallpaperSearchRecommmondWordListData();
    answerLast(R"({"date":"60"})");
    answerLast(kWords);
    EXPECT_EQ(delegate->events.back(), "Words");
    EXPECT_EQ(defaults().stringForKey("WallPaperSearchRecommonddataUpdateTime"), "50");
}

// With no delegate to receive it, valid newer data is dropped whole: neither the file nor the time
// appears.
TEST_F(CatalogAndWordsTest, WithoutDelegateNothingIsStored) {
    model->setDelegrate({});
    model->wallpaperCatalogListData();
    answerLast(R"({"date":"60"})");
    answerLast(kServerList);
    EXPECT_FALSE(kit::AppHome::exists(catalogFile()));
    EXPECT_FALSE(defaults().stringForKey("WallPaperCatalogdataUpdateTime"));

    model->wallpaperSearchRecommmondWordListData();
    answerLast(R"({"date":"60"})");
    answerLast(kWords);
    EXPECT_FALSE(kit::AppHome::exists(wordsFile()));
    EXPECT_FALSE(defaults().stringForKey("WallPaperSearchRecommonddataUpdateTime"));
}

TEST_F(CatalogAndWordsTest, PresetListShipsWithTheDailyListAndPlainIds) {
    auto preset = readJson(TALVEX_SOURCE_DIR "/resources/Catalog.dat");
    ASSERT_TRUE(preset);
    const auto& list = kit::get(*preset, "cate_info");
    ASSERT_TRUE(list.is_array());
    ASSERT_GE(list.size(), 2u);
    bool daily = false;
    for (const auto& entry : list) {
        auto id = kit::text(entry, "cate_id").value_or("");
        // Needed beside the digit check, which an empty id would pass because it contains no wrong
        // character.
        EXPECT_FALSE(id.empty());
        EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
        EXPECT_TRUE(kit::get(entry, "cate_name").is_string()) << id;
        daily = daily || id == "200";
    }
    EXPECT_TRUE(daily);
    auto defaultId = kit::text(kit::get(*preset, "default"), "default");
    ASSERT_TRUE(defaultId);
    EXPECT_EQ(defaultId->find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(CatalogAndWordsTest, NewerWordsComeFromTheServerAndAreStored) {
    model->wallpaperSearchRecommmondWordListData();
    EXPECT_EQ(lastAddress(), content("hotsearch_date.php?" + tail()));
    EXPECT_EQ(lastRequest().timeout, 6);
    answerLast(R"({"date":"70"})");
    EXPECT_EQ(lastAddress(), content("hotsearch.php?" + tail()));
    EXPECT_EQ(lastRequest().timeout, 6);
    answerLast(kWords);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Words"});
    EXPECT_EQ(delegate->answer, kit::parseJson(kWords));
    EXPECT_EQ(defaults().stringForKey("WallPaperSearchRecommonddataUpdateTime"), "70");
    EXPECT_EQ(readJson(wordsFile()), kit::parseJson(kWords));
}

// The callback does not wait for the disk: the stored copy is written, and then its time stored, on
// the disk queue after it.
TEST_F(CatalogAndWordsTest,
       StoredCopiesAreWrittenAfterTheCallbackOffTheMainThreadAndTheirTimesOnceTheFileIsInPlace) {
    struct Case {
        const char* name;
        std::function<void()> ask;
        std::string body;
        std::filesystem::path file;
        const char* timeKey;
    };
    const Case cases[] = {
        {"categories", [this] { model->wallpaperCatalogListData(); }, kServerList, catalogFile(),
         "WallPaperCatalogdataUpdateTime"},
        {"words", [this] { model->wallpaperSearchRecommmondWordListData(); }, kWords, wordsFile(),
         "WallPaperSearchRecommonddataUpdateTime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->events.clear();
        c.ask();
        answerLast(R"({"date":"80"})");
        // Sent straight through the transport because answerLast also lets the disk work finish,
        // as other tests rely on when they read the file right after it. That would hide the order
        // checked here.
        transport->respond(transport->count() - 1, 200, {{"Content-Type", "text/html"}}, c.body);
        // Only what the answer needs runs: the parse in the background, then the handler on the main loop.
        while (delegate->events.empty()) {
            kit::Dispatch::drainBackground();
            // Ends the test when a turn reports false, so that an answer that fails to come cannot
            // keep the loop spinning.
            ASSERT_TRUE(kit::RunLoop::main().runTurn());
        }
        // The delegate has its answer by now; had the write come first, the file would already be
        // there.
        EXPECT_FALSE(kit::AppHome::exists(c.file));
        EXPECT_FALSE(defaults().stringForKey(c.timeKey));
        drain();
        EXPECT_EQ(readJson(c.file), kit::parseJson(c.body));
        EXPECT_EQ(defaults().stringForKey(c.timeKey), "80");
    }
}

TEST_F(CatalogAndWordsTest, EachUnusableStoredFileIsSetAsideWithOneLine) {
    kit::testing::CapturedLog log;
    // Only what is said of stored files counts here (failed requests have lines of their own).
    const auto storedFileLines = [&log] {
        std::vector<std::string> lines;
        for (const auto& line : log.lines())
            if (line.starts_with("stored file ")) lines.push_back(line);
        return lines;
    };
    const auto readCatalog = [this] {
        model->wallpaperCatalogListData();
        failLast();
    };
    // Only the change-time request is failed. The extra fetch that follows an unusable copy of the
    // words stays unanswered, so nothing new is written in the file's place.
    const auto readWords = [this] {
        model->wallpaperSearchRecommmondWordListData();
        failLast();
    };
    const auto readDetails = [this] {
        // Forgets what an earlier read left in memory, so that the file is read again.
        WallpaperModel::forgetPhotoDetaiInfoForTesting();
        model->wallpaperGetPicInfo("11", "", "");
        drain();  // the private queue starts the request
    };
    // Trailing spaces leave the JSON valid, so size is the sole ground for refusal: 5 << 20 is
    // 5242880 bytes, above the limit of 4194304.
    const std::string tooLarge = kStoredList + std::string(5 << 20, ' ');
    const struct {
        const char* file;
        std::string bytes;
        std::function<void()> read;
        const char* why;
    } cases[] = {
        {"Catalog.dat", "{\"cate_info\":[", readCatalog, "is not JSON"},
        {"Catalog.dat", R"({"cate_info":{"a":1}})", readCatalog, "is not a category list"},
        {"Catalog.dat", tooLarge, readCatalog, "is larger than 4194304 bytes"},
        {"SearchRecommondWord.dat", "\x01\x02", readWords, "is not JSON"},
        {"SearchRecommondWord.dat", kWords + std::string(5 << 20, ' '), readWords, "is larger than"},
        {"SearchRecommondWord.dat", R"({"hotsearch":[],"recommend":{"recommend":"oops"}})", readWords,
         "is not a list of recommended words"},
        {"wallpaperDetailInfo.dat", "bplist00 cut off", readDetails, "is not a keyed archive"},
        {"wallpaperDetailInfo.dat", *kit::KeyedArchive::archive(kit::Value::array({"a"})), readDetails,
         "is not a dictionary of picture details"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.why);
        const auto path = documents() / c.file;
        // += appends to the file name itself, giving Catalog.dat.corrupt beside the original,
        // where / would name an entry inside it.
        auto aside = path;
        aside += ".corrupt";
        // Several cases use the same file name, so the copy set aside by an earlier one is cleared
        // first.
        kit::AppHome::removeAll(aside);
        write(path, c.bytes);
        // Cleared once the file is in place, and not again before the second read, so the final
        // count covers both reads.
        log.clear();
        c.read();
        const auto lines = storedFileLines();
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_NE(lines[0].find(path.string() + " " + c.why), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("moved aside to " + std::string(c.file) + ".corrupt"), std::string::npos);
        EXPECT_FALSE(kit::AppHome::exists(path));
        EXPECT_EQ(kit::AppHome::readFile(aside), c.bytes);
        // Read again, nothing more is said: the next good copy takes the file's place.
        c.read();
        EXPECT_EQ(storedFileLines().size(), 1u);
    }
}

// The extra fetch is made whatever the change time said, and WordsError is reported if it fails or
// brings an invalid form. A usable stored copy prevents both the extra fetch and the error.
TEST_F(CatalogAndWordsTest, RecommendedWordsChain) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::vector<std::optional<std::string>> answers;  // in request order; none: the request fails
        std::string event;
        // The server's date when a newer one led to the words, the text RecommandRequestfromLocal
        // when the extra fetch did, and none when no words were stored by this run.
        std::optional<std::string> storedTime;  // afterwards
    };
    // "invalid words, nothing stored" takes three requests: date 5 is newer than none, the body
    // without hotsearch is refused, no copy is found, and the extra fetch lacks recommend and is
    // refused too, so WordsError follows.
    const Case cases[] = {
        {"unchanged: stored copy", kWords, {R"({"date":"0"})"}, "Words", std::nullopt},
        {"offline: stored copy", kWords, {std::nullopt}, "Words", std::nullopt},
        {"offline, nothing stored: one more fetch",
         std::nullopt,
         {std::nullopt, std::nullopt},
         "WordsError",
         std::nullopt},
        {"invalid words, stored copy",
         kWords,
         {R"({"date":"5"})", R"({"hotsearch":[]})"},
         "Words",
         std::nullopt},
        {"invalid words, nothing stored",
         std::nullopt,
         {R"({"date":"5"})", R"({"recommend":{}})", R"({"hotsearch":[]})"},
         "WordsError",
         std::nullopt},
        {"nothing stored, fetched again",
         std::nullopt,
         {R"({"time":"1"})", kWords},
         "Words",
         "RecommandRequestfromLocal"},
        {"unreadable stored copy counts as missing",
         "{\"hot",
         {R"({"time":"1"})", kWords},
         "Words",
         "RecommandRequestfromLocal"},
        {"stored copy of another form counts as missing",
         R"({"other":1})",
         {std::nullopt, kWords},
         "Words",
         "RecommandRequestfromLocal"},
        {"stored copy of another form, offline",
         R"(["海边"])",
         {std::nullopt, std::nullopt},
         "WordsError",
         std::nullopt},
        {"words without rows are words", std::nullopt, {R"({"date":"5"})", kWordsWithoutRows}, "Words", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::AppHome::removeAll(wordsFile());
        // Without a stored time the comparison starts from zero, which is why the date 0 in the
        // first case is not newer.
        defaults().removeObjectForKey("WallPaperSearchRecommonddataUpdateTime");
        if (c.stored) write(wordsFile(), *c.stored);
        delegate->events.clear();
        auto before = requestCount();

        model->wallpaperSearchRecommmondWordListData();
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            // Checked before each answer, so that a missing request ends the test here instead of
            // the previous one being answered twice.
            ASSERT_EQ(requestCount(), before + i + 1);
            if (c.answers[i])
                answerLast(*c.answers[i]);
            else
                failLast();
        }
        EXPECT_EQ(requestCount(), before + c.answers.size());
        EXPECT_EQ(delegate->events, std::vector<std::string>{c.event});
        EXPECT_EQ(defaults().stringForKey("WallPaperSearchRecommonddataUpdateTime"), c.storedTime);
    }
}

TEST_F(CatalogAndWordsTest, SentinelTimeCountsAsZeroNextTime) {
    defaults().setObject(kit::Value("RecommandRequestfromLocal"), "WallPaperSearchRecommonddataUpdateTime");
    // With a usable copy on disk, a request for hotsearch.php means that 1 counted as newer than
    // the stored text. Without the copy, the extra fetch would ask for the words in either case.
    write(wordsFile(), kWords);
    model->wallpaperSearchRecommmondWordListData();
    answerLast(R"({"date":"1"})");
    EXPECT_EQ(lastAddress(), content("hotsearch.php?" + tail()));
}

}  // namespace
}  // namespace talvex::test
