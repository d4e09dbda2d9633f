/*
 * Covers the model's word search and the list snapshots it keeps on disk for each category.
 * Searches go out as requests that the test answers or fails by hand, and the outcome is read from
 * the recording delegate. Snapshots are written in the background, so a test must drain, or wait
 * until idle on real threads, before it reads them back. The second fixture builds on the first:
 * it seeds saved list state and then checks what clearing drops for the same version, a new
 * version and a first launch.
 */
#include "ModelFixture.h"

#include "kit/runtime/Dispatch.h"
#include "kit/storage/KeyedArchive.h"
#include "kit/testing/CapturedLog.h"

namespace talvex::test {
namespace {

class SearchAndSnapshotTest : public ModelFixture {
  protected:
    std::filesystem::path snapshots() const { return documents() / "imageListData"; }
    static std::string search(const std::string& escapedWord) {
        // The word is put in as given, so each test spells out the exact escaped bytes it expects.
        return "http://search.test/iosquery?word=" + escapedWord + "&" + tail();
    }
    // A resource folder of our own, to launch another version.
    void useVersion(const std::string& shortVersion) {
        // For "2.4" the file holds the short version "2.4" and the build version "2.4.0". It is
        // written before the resource root moves to its folder. A failed ASSERT returns from this
        // helper only, so the calling test would go on.
        auto root = home() / ("resources-" + shortVersion);
        ASSERT_TRUE(kit::AppHome::makeDirectories(root));
        ASSERT_TRUE(kit::AppHome::writeAtomically(root / "version.json",
                                                  R"({"CFBundleShortVersionString":")" + shortVersion +
                                                      R"(","CFBundleVersion":")" + shortVersion + ".0\"}"));
        kit::Bundle::setResourceRoot(root);
    }
};

TEST_F(SearchAndSnapshotTest, WordIsSentAsOneEscapedQueryValue) {
    // Words are escaped from their GBK bytes: 蓝 becomes the two bytes C0 B6, not three as in
    // UTF-8. A space becomes %20, and the reserved characters are escaped so that "a&b=c" cannot
    // start another query parameter.
    const std::pair<const char*, const char*> table[] = {
        {"蓝 天", "%C0%B6%20%CC%EC"},
        {"sky2014", "sky2014"},
        {"a&b=c#d?e+f", "a%26b%3Dc%23d%3Fe%2Bf"},
        {"50%", "50%25"},
    };
    for (const auto& [word, escaped] : table) {
        model->wallpaperSearchWord(word);
        EXPECT_EQ(lastAddress(), search(escaped)) << word;
        EXPECT_EQ(lastRequest().timeout, 6);
    }
}

TEST_F(SearchAndSnapshotTest, WordThatCannotBeEscapedFailsWithoutSending) {
    // These bytes are the UTF-8 form of U+1F600, which GBK cannot express.
    model->wallpaperSearchWord("\xF0\x9F\x98\x80");
    // Lets a deferred callback arrive before the events are compared.
    drain();
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"SearchError"});
}

TEST_F(SearchAndSnapshotTest, SearchOutcomes) {
    model->wallpaperSearchWord("a");
    answerLast(R"({"wallpaper":[{"aa":"1"}]})");
    model->wallpaperSearchWord("b");
    // An empty body ends in the same error callback as a failed request.
    answerLast("");
    model->wallpaperSearchWord("c");
    failLast();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"Search", "SearchError", "SearchError"}));
}

TEST_F(SearchAndSnapshotTest, AnAnswerKeepsTheResultsAListPageCouldShowAndSaysWhatItLeftOut) {
    // Ids run from 0 to count - 1, so cutting 1001 results to 1000 must drop the last one, id
    // "1000".
    const auto items = [](int count) {
        auto array = kit::Value::array();
        for (int i = 0; i < count; ++i) array.push_back(kit::Value{{"aa", std::to_string(i)}});
        return array;
    };
    const kit::Value prefix{{"root_site", "http://t.test/"}};
    // Both strings sit exactly on the longest length kept; the second case adds one character to
    // each and loses those results.
    const std::string id128(128, '7'), path1010(1010, 'a');
    struct Case {
        const char* what;
        kit::Value answer;
        kit::Value delivered;
        bool saysSo;
    };
    // In the second case the long id, the long address and the bare string "3" all go, leaving
    // only id "4". An empty object is kept, and a "wallpaper" that is not an array passes through
    // unchanged.
    const Case cases[] = {
        {"results within the bounds",
         {{"root_site", prefix}, {"wallpaper", {{{"aa", id128}, {"ae", path1010}}, kit::Value::object()}}},
         {{"root_site", prefix}, {"wallpaper", {{{"aa", id128}, {"ae", path1010}}, kit::Value::object()}}},
         false},
        {"an id or address a character longer, or no result at all",
         {{"root_site", prefix},
          {"wallpaper", {{{"aa", id128 + "7"}}, {{"aa", "2"}, {"ae", path1010 + "a"}}, "3", {{"aa", "4"}}}}},
         {{"root_site", prefix}, {"wallpaper", {{{"aa", "4"}}}}},
         true},
        {"more results than a page holds", {{"wallpaper", items(1001)}}, {{"wallpaper", items(1000)}}, true},
        {"no array of results", {{"wallpaper", "none"}}, {{"wallpaper", "none"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the count below covers this answer alone.
        kit::testing::CapturedLog log;
        model->wallpaperSearchWord("a");
        answerLast(c.answer.dump());
        EXPECT_EQ(delegate->answer, c.delivered);
        // One line is logged per answer, however many results it lost: the second case drops three
        // and still logs one.
        EXPECT_EQ(log.lines().size(), c.saysSo ? 1u : 0u);
    }
}

TEST_F(SearchAndSnapshotTest, TwoSearchesBothAnswerInTheServersOrder) {
    model->wallpaperSearchWord("first");
    model->wallpaperSearchWord("second");
    // Index 1 is the second search, answered first here. Both answers are delivered as they
    // arrive, so the older search, finishing last, leaves n at 1.
    answer(1, R"({"n":2})");
    answer(0, R"({"n":1})");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"Search", "Search"}));
    EXPECT_EQ(delegate->answer, (kit::Value{{"n", 1}}));
}

TEST_F(SearchAndSnapshotTest, SnapshotRoundTrip) {
    EXPECT_FALSE(model->wallpaperReadListDataForKey("5"));
    kit::Value first{{"listPageindex", "2"}, {"smallPicurlArray", {"a", "b"}}, {"isEndPage", "0"}};
    model->wallpaperWriteListData(first, "5");
    drain();
    EXPECT_TRUE(kit::AppHome::isDirectory(snapshots()));
    EXPECT_EQ(model->wallpaperReadListDataForKey("5"), first);
    EXPECT_TRUE(kit::AppHome::exists(snapshots() / "5.dat"));

    kit::Value second{{"listPageindex", "3"}};
    // The new snapshot replaces the old one whole: the picture array and the end flag of the first
    // must not survive.
    model->wallpaperWriteListData(second, "5");
    drain();
    EXPECT_EQ(model->wallpaperReadListDataForKey("5"), second);
    // Another model reads the same files.
    EXPECT_EQ(kit::make<WallpaperModel>()->wallpaperReadListDataForKey("5"), second);
}

TEST_F(SearchAndSnapshotTest, SnapshotsAreWrittenOldestFirst) {
    // All five writes are queued before anything runs. If they ran out of order, an earlier page
    // could be left in the file.
    for (int page = 1; page <= 5; ++page)
        model->wallpaperWriteListData(kit::Value{{"listPageindex", page}}, "200");
    drain();
    EXPECT_EQ(model->wallpaperReadListDataForKey("200"), (kit::Value{{"listPageindex", 5}}));
}

TEST_F(SearchAndSnapshotTest, WritesOnTheRealPoolEndWithTheLatestSnapshot) {
    // On real worker threads only a writer that keeps the order asked ends on the latest snapshot.
    useRealTime();
    for (int page = 1; page <= 40; ++page)
        model->wallpaperWriteListData(kit::Value{{"listPageindex", page}}, "200");
    // Reading before the workers are idle would race with the writes still queued, so a timeout
    // stops the test here.
    ASSERT_TRUE(kit::Dispatch::waitUntilIdle(30));
    EXPECT_EQ(model->wallpaperReadListDataForKey("200"), (kit::Value{{"listPageindex", 40}}));
}

TEST_F(SearchAndSnapshotTest, EveryKeyNamesOneFileInTheSnapshotFolder) {
    // The explicit length 6 keeps the NUL and what follows it; built from the literal alone, the
    // string would end at "nul". The key that already holds percent signs must also read back
    // under its own name.
    for (const std::string& key :
         std::vector<std::string>{"a/b", "../../escape", "/", "%B1%DA%D6%BD", std::string("nul\0/x", 6)}) {
        SCOPED_TRACE(key);
        kit::Value snapshot{{"listCateID", "-999"}};
        model->wallpaperWriteListData(snapshot, key);
        drain();
        EXPECT_EQ(model->wallpaperReadListDataForKey(key), snapshot);
    }
    // Only the slashes are escaped here and the dots stay, so "../../escape" becomes one plain
    // file name and cannot climb out of the folder.
    EXPECT_TRUE(kit::AppHome::exists(snapshots() / "a%2Fb.dat"));
    EXPECT_TRUE(kit::AppHome::exists(snapshots() / "..%2F..%2Fescape.dat"));
    EXPECT_FALSE(kit::AppHome::exists(documents() / "escape.dat"));
    EXPECT_FALSE(kit::AppHome::exists(home() / "escape.dat"));
}

TEST_F(SearchAndSnapshotTest, UnreadableSnapshotReadsAsNoneAndIsSetAside) {
    ASSERT_TRUE(kit::AppHome::makeDirectories(snapshots()));
    // The second sample is a readable archive, but it holds an array and not an object, so the
    // shape of the content is checked as well as its encoding.
    for (const std::string& bytes :
         {std::string("garbage"), *kit::KeyedArchive::archive(kit::Value::array({"a"}))}) {
        ASSERT_TRUE(kit::AppHome::writeAtomically(snapshots() / "5.dat", bytes));
        // The read itself moves the bad file aside. On the second pass the newer bytes replace the
        // earlier .corrupt file.
        EXPECT_FALSE(model->wallpaperReadListDataForKey("5"));
        EXPECT_FALSE(kit::AppHome::exists(snapshots() / "5.dat"));
        EXPECT_EQ(kit::AppHome::readFile(snapshots() / "5.dat.corrupt"), bytes);
    }
}

// Seeds every kind of saved state before each test, so that a later absence proves a deletion. The
// drain puts the snapshot on disk before anything is cleared.
class ListCacheClearingTest : public SearchAndSnapshotTest {
  protected:
    ListCacheClearingTest() {
        defaults().setObject(kit::Value{{"5", "10"}}, "imagelistPositionByCate");
        defaults().setObject(kit::Value{{"5", "150"}}, "WallPaperUpdateTimeByCate");
        defaults().setObject(kit::Value{{"5", "30"}}, "WallPaperCountByCate");
        defaults().setObject(kit::Value("100"), "WallPaperCatalogdataUpdateTime");
        defaults().setObject(kit::Value("200"), "WallPaperSearchRecommonddataUpdateTime");
        model->wallpaperWriteListData(kit::Value{{"listPageindex", "1"}}, "5");
        drain();
        // EXPECT is used because a fatal ASSERT returns from the function, which a constructor
        // does not allow.
        for (const auto& file : keptFiles()) EXPECT_TRUE(kit::AppHome::writeAtomically(file, "{}"));
    }
    // The category list, the recommended words, the picture details and the welcome picture.
    std::vector<std::filesystem::path> keptFiles() const {
        // Creates the folder on each call, also when called after the clearing. That cannot hide a
        // loss, since the picture inside is not created again.
        kit::AppHome::makeDirectories(documents() / "welcomePics");
        return {documents() / "Catalog.dat", documents() / "SearchRecommondWord.dat",
                documents() / "wallpaperDetailInfo.dat", documents() / "welcomePics" / "12.jpg"};
    }
    void expectKept() {
        EXPECT_EQ(defaults().stringForKey("WallPaperCatalogdataUpdateTime"), "100");
        EXPECT_EQ(defaults().stringForKey("WallPaperSearchRecommonddataUpdateTime"), "200");
        // Scroll positions are the exception: they must be gone whatever the version.
        EXPECT_TRUE(defaults().objectForKey("imagelistPositionByCate").is_null());
        for (const auto& file : keptFiles()) EXPECT_TRUE(kit::AppHome::exists(file)) << file;
    }
};

TEST_F(ListCacheClearingTest, SameVersionDropsOnlyScrollPositions) {
    // Matches the running version, which the next test sees stored as "2.3".
    defaults().setObject(kit::Value("2.3"), "nowAppVersion");
    model->wallpaperClearListData();
    expectKept();
    EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "150");
    EXPECT_FALSE(defaults().objectForKey("WallPaperCountByCate").is_null());
    EXPECT_TRUE(model->wallpaperReadListDataForKey("5"));
}

TEST_F(ListCacheClearingTest, NewVersionOrFirstLaunchDropsListState) {
    for (std::optional<std::string> stored :
         {std::optional<std::string>("2.2"), std::optional<std::string>()}) {
        SCOPED_TRACE(stored.value_or("first launch"));
        if (stored)
            defaults().setObject(kit::Value(*stored), "nowAppVersion");
        else
            defaults().removeObjectForKey("nowAppVersion");
        // The first pass removes the update times and the snapshot folder, so both are put back to
        // give the second pass something to delete.
        defaults().setObject(kit::Value{{"5", "150"}}, "WallPaperUpdateTimeByCate");
        model->wallpaperWriteListData(kit::Value{{"listPageindex", "1"}}, "5");
        drain();

        model->wallpaperClearListData();
        expectKept();
        // A category with no stored time reads as an empty string.
        EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "");
        EXPECT_TRUE(defaults().objectForKey("WallPaperCountByCate").is_null());
        EXPECT_FALSE(kit::AppHome::exists(snapshots()));
        // Storing the running version makes the next launch count as the same version, which then
        // keeps its lists.
        EXPECT_EQ(defaults().stringForKey("nowAppVersion"), "2.3");
    }
    // Moves on from the stored "2.3" with the same model, so the version has to be read again at
    // each clearing.
    useVersion("2.4");
    model->wallpaperClearListData();
    EXPECT_EQ(defaults().stringForKey("nowAppVersion"), "2.4");
}

}  // namespace
}  // namespace talvex::test
