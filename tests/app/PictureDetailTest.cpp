/*
 * Exercises how the model finds a picture's description, either in its cache or by a request whose
 * JSON answer holds the text under "1" and the detail id under "detid". Entries are stored by
 * picture id in an archive file, and their detail ids are sent along when a neighbouring picture
 * is requested. A test that needs a prepared cache writes the file before its first request,
 * because the model goes on answering from memory once the cache is loaded. Results are read from
 * the delegate's events, the scripted transport and the file.
 */
#include "ModelFixture.h"

#include "kit/storage/KeyedArchive.h"

namespace talvex::test {
namespace {

class PictureDetailTest : public ModelFixture {
  protected:
    std::filesystem::path detailFile() const { return documents() / "wallpaperDetailInfo.dat"; }
    // The expected request address. previous and next are the neighbours' detail ids, not their
    // picture ids, and all three values go in as given, so a caller passes them already escaped.
    static std::string detail(const std::string& id, const std::string& previous, const std::string& next) {
        return content("get_detail_iphone.php?id=" + id + "&detid=" + previous + "&detid1=" + next + "&" +
                       tail());
    }
    // Writes the file behind the model's back, so it has an effect only before the model has
    // loaded its cache.
    void storeCache(const kit::Value& cache) {
        ASSERT_TRUE(kit::KeyedArchive::archiveToFile(cache, detailFile()));
    }
    std::optional<kit::Value> storedCache() const {
        return kit::KeyedArchive::unarchiveFromFile(detailFile());
    }
    // Asks and lets the private queue start the request.
    void ask(const std::string& id, const std::string& previous = "", const std::string& next = "") {
        model->wallpaperGetPicInfo(id, previous, next);
        drain();
    }
};

TEST_F(PictureDetailTest, CachedDescriptionAnswersAtOnceWithoutRequest) {
    // An entry with empty content still counts as cached: picture 43 is answered with an empty
    // text and not requested.
    storeCache(
        kit::Value{{"42", {{"id", "d42"}, {"content", "海边"}}}, {"43", {{"id", "d43"}, {"content", ""}}}});
    // Called directly and not through ask, whose drain would hide an answer that came late.
    model->wallpaperGetPicInfo("42", "", "");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Info 海边"});  // before returning
    model->wallpaperGetPicInfo("43", "", "");
    EXPECT_EQ(delegate->events.back(), "Info ");
    drain();
    EXPECT_EQ(requestCount(), 0u);
}

TEST_F(PictureDetailTest, FetchSendsNeighbourDetailIdsAndCachesTheAnswer) {
    // Picture 41 has a detail id and 43 has none, so the request carries d41 for the previous
    // picture and an empty value for the next.
    storeCache(kit::Value{{"41", {{"id", "d41"}, {"content", "x"}}}, {"43", {{"content", "no id"}}}});
    ask("42", "41", "43");
    EXPECT_EQ(lastAddress(), detail("42", "d41", ""));
    EXPECT_EQ(lastRequest().timeout, 8);
    answerLast(R"({"1":"山间","detid":"d42","other":"x"})");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Info 山间"});
    auto stored = storedCache();
    ASSERT_TRUE(stored);
    EXPECT_EQ(kit::get(*stored, "42"), (kit::Value{{"id", "d42"}, {"content", "山间"}}));
    EXPECT_TRUE(kit::get(*stored, "41").is_object());

    // The next picture's request now carries the new detail id.
    ask("44", "42", "missing");
    EXPECT_EQ(lastAddress(), detail("44", "d42", ""));
}

TEST_F(PictureDetailTest, AnswerValuesAreReadLeniently) {
    // Numbers are taken as text, so 7 becomes "7". Missing values, arrays and objects become empty
    // texts, and the answer still counts as a success.
    const std::pair<const char*, kit::Value> table[] = {
        {R"({})", kit::Value{{"id", ""}, {"content", ""}}},
        {R"({"1":5,"detid":7})", kit::Value{{"id", "7"}, {"content", "5"}}},
        {R"({"1":["x"],"detid":{"a":1}})", kit::Value{{"id", ""}, {"content", ""}}},
    };
    for (const auto& [body, entry] : table) {
        SCOPED_TRACE(body);
        // Both the memory and the file must go. Otherwise the entry for 9 from the round before
        // would answer, and there would be no new request for answerLast.
        WallpaperModel::forgetPhotoDetaiInfoForTesting();
        kit::AppHome::removeAll(detailFile());
        ask("9");
        answerLast(body);
        EXPECT_EQ(kit::get(*storedCache(), "9"), entry);
        EXPECT_EQ(delegate->events.back(), "Info " + kit::text(entry, "content").value_or("?"));
    }
}

// Four ways to fail: an empty body, JSON that is not an object, no connection, and a 404 whose
// body would be accepted with status 200. None of them may create the cache file.
TEST_F(PictureDetailTest, FailuresReportAnErrorAndCancellationNothing) {
    ask("1");
    answerLast("");
    ask("2");
    answerLast("[1,2]");
    ask("3");
    failLast();
    ask("4");
    answerLast("{}", 404);
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"InfoError", "InfoError", "InfoError", "InfoError"}));
    EXPECT_FALSE(kit::AppHome::exists(detailFile()));
}

TEST_F(PictureDetailTest, NewRequestSilentlyCancelsThePendingOne) {
    ask("1");
    ask("2");
    EXPECT_EQ(requestCount(), 2u);
    EXPECT_EQ(transport->state(0), kit::ScriptedTransport::State::Cancelled);
    answer(1, R"({"1":"two"})");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Info two"});
}

TEST_F(PictureDetailTest, CachedAnswerAlsoSilencesThePendingRequest) {
    storeCache(kit::Value{{"2", {{"id", "d2"}, {"content", "cached"}}}});
    ask("1");
    ask("2");
    // Even an answer that had arrived already must not land on the picture now shown.
    answer(0, R"({"1":"late"})");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Info cached"});
}

TEST_F(PictureDetailTest, AnswerAlreadyUnderWayDoesNotLandOnTheNextPicture) {
    ask("1");
    // Responds without draining, unlike answer, so the reply is still on its way when the next
    // picture is asked for.
    transport->respond(0, 200, {{"Content-Type", "text/html"}}, R"({"1":"late"})");
    ask("2");
    answerLast(R"({"1":"two"})");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Info two"});
}

TEST_F(PictureDetailTest, ClearingDeletesTheFileButMemoryStillAnswers) {
    ask("1");
    answerLast(R"({"1":"one","detid":"d1"})");
    ASSERT_TRUE(kit::AppHome::exists(detailFile()));

    // Clearing goes through a second model, yet the first one still answers picture 1 from memory
    // without a new request.
    kit::make<WallpaperModel>()->clearPhotoDetaiInfo();
    EXPECT_FALSE(kit::AppHome::exists(detailFile()));
    ask("1");
    EXPECT_EQ(delegate->events.back(), "Info one");
    EXPECT_EQ(requestCount(), 1u);

    ask("2");
    answerLast(R"({"1":"two"})");
    auto stored = storedCache();
    ASSERT_TRUE(stored);
    // A save writes the whole cache in memory, so picture 1 returns to the file together with
    // picture 2.
    EXPECT_EQ(stored->size(), 2u);
}

TEST_F(PictureDetailTest, SavingBeforeAnyRequestKeepsTheFile) {
    storeCache(kit::Value{{"1", {{"content", "kept"}}}});
    // Nothing has been loaded at this point; a save that wrote the empty memory would wipe the
    // stored entries.
    model->savePhotoDetaiInfo();
    EXPECT_EQ(storedCache(), (kit::Value{{"1", {{"content", "kept"}}}}));
}

TEST_F(PictureDetailTest, UnreadableFileStartsAnEmptyCache) {
    ASSERT_TRUE(kit::AppHome::writeAtomically(detailFile(), "not an archive"));
    ask("1");
    EXPECT_EQ(requestCount(), 1u);
    answerLast(R"({"1":"one"})");
    EXPECT_EQ(storedCache(), (kit::Value{{"1", {{"id", ""}, {"content", "one"}}}}));
}

TEST_F(PictureDetailTest, WithoutDelegateACachedPictureIsFetched) {
    storeCache(kit::Value{{"1", {{"content", "cached"}}}});
    // With no delegate there is nobody to give the cached text to, and the model sends a request
    // although the entry exists.
    model->setDelegrate({});
    ask("1");
    EXPECT_EQ(requestCount(), 1u);
}

TEST_F(PictureDetailTest, AnEntryTheArchiveCannotHoldIsDeliveredButNotKept) {
    // A NUL character in the text, in the detail id and in the picture id. The explicit length of
    // 2 keeps the NUL in "3\0", which would otherwise end the string.
    const std::pair<std::string, std::string> table[] = {
        {"1", R"({"1":"a\u0000b","detid":"d1"})"},
        {"2", R"({"1":"two","detid":"d\u0000"})"},
        {std::string("3\0", 2), R"({"1":"three","detid":"d3"})"},
    };
    for (const auto& [id, body] : table) {
        SCOPED_TRACE(body);
        ask(id);
        answerLast(body);
        auto delivered = delegate->events.back();
        EXPECT_TRUE(delivered.starts_with("Info ")) << delivered;
        // Asked again, it is fetched again.
        auto before = requestCount();
        ask(id);
        EXPECT_EQ(requestCount(), before + 1);
        answerLast(body);
        EXPECT_EQ(delegate->events.back(), delivered);
    }
    // The cache is still saved.
    ask("4");
    answerLast(R"({"1":"four","detid":"d4"})");
    // Only picture 4 is stored: the three entries before it were left out and do not keep the
    // cache from being saved.
    EXPECT_EQ(storedCache(), (kit::Value{{"4", {{"id", "d4"}, {"content", "four"}}}}));
}

TEST_F(PictureDetailTest, ValuesLongerThanTheyCanBeAreRefusedAndTheCacheStaysSavable) {
    // A body of 33 MiB, a description of 16385 characters, one over the 16384 accepted below, and
    // a detail id of 129 characters.
    const std::string cases[] = {
        R"({"1":")" + std::string(33 << 20, 'x') + R"(","detid":"d1"})",
        R"({"1":")" + std::string((16 << 10) + 1, 'x') + R"(","detid":"d1"})",
        R"({"1":"short","detid":")" + std::string(129, 'd') + R"("})",
    };
    for (const auto& body : cases) {
        SCOPED_TRACE(body.size());
        delegate->events.clear();
        // The same id can be used each time because a refused answer is not cached, so every round
        // sends a new request.
        ask("1");
        answerLast(body);
        EXPECT_EQ(delegate->events, std::vector<std::string>{"InfoError"});
    }
    // The longest description is kept, and the cache is saved with it.
    const std::string longest(16 << 10, 'x');
    ask("2");
    answerLast(R"({"1":")" + longest + R"(","detid":"d2"})");
    EXPECT_EQ(storedCache(), (kit::Value{{"2", {{"id", "d2"}, {"content", longest}}}}));
}

TEST_F(PictureDetailTest, AFailedSaveIsLogged) {
    ask("1");
    // A folder where the file belongs: the write fails.
    ASSERT_TRUE(kit::AppHome::makeDirectories(detailFile() / "blocked"));
    // The save happens while the answer is handled, so capturing starts just before it. The
    // delegate still gets the text when the save fails.
    testing::internal::CaptureStderr();
    answerLast(R"({"1":"one"})");
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("could not save the picture details to " + detailFile().string()), std::string::npos)
        << log;
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Info one"});
}

TEST_F(PictureDetailTest, IdsAreEscapedAsQueryValues) {
    // Unescaped, the "&" would end the id and add a second detid parameter.
    ask("1&detid=x", "", "");
    EXPECT_EQ(lastAddress(), detail("1%26detid%3Dx", "", ""));
}

}  // namespace
}  // namespace talvex::test
