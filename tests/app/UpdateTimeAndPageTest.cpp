/*
 * Tests how the model finds out whether a wallpaper list has changed, fetches its pages and keeps
 * a time per list. A check asks the server for a date and compares it with the stored time; if the
 * date is newer and an automatic update was asked for, the first page is requested with that date.
 * A page delivered as an update stores the time it was asked with, which the next check then
 * compares against. The tests start requests, answer them through a scripted transport and read
 * the delegate's events.
 */
#include "ModelFixture.h"

#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/PropertyList.h"
#include "kit/testing/CapturedLog.h"

namespace talvex::test {
namespace {

class UpdateTimeAndPageTest : public ModelFixture {
  protected:
    void storeTime(const std::string& cateId, const std::string& time) {
        model->savePicUpdateTimeByCateID(cateId, time);
    }
};

TEST_F(UpdateTimeAndPageTest, UpdateCheckDecidesByTheServersDate) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::string answer;
        std::string event;
        std::optional<std::string> pageTime;  // the automatic first page, if any
    };
    // A time key, even beside a date, an empty answer or a single space gives no date to compare:
    // with nothing stored the list needs its first page at time 0, otherwise nothing is needed.
    // Else the date decides as a number, with 0 standing in for no stored time: 99.5 is older than
    // 100, though it would sort after it as text, and a date of 0 is not newer. A date that is an
    // array, or is longer than 32 characters, counts as none.
    const Case cases[] = {
        {"time, nothing stored", std::nullopt, R"({"time":"5","date":"900"})", "Needed 0", "0"},
        {"empty, nothing stored", std::nullopt, "", "Needed 0", "0"},
        {"single space, nothing stored", std::nullopt, " ", "Needed 0", "0"},
        {"empty, stored", "100", "", "Noneed ", std::nullopt},
        {"time, stored", "100", R"({"time":1})", "Noneed ", std::nullopt},
        {"equal date", "100", R"({"date":"100"})", "Noneed 100", std::nullopt},
        {"newer date", "100", R"({"date":"150"})", "Needed 150", "150"},
        {"older date", "100", R"({"date":"99.5"})", "Noneed 99.5", std::nullopt},
        {"zero date, nothing stored", std::nullopt, R"({"date":"0"})", "Noneed 0", std::nullopt},
        {"positive date, nothing stored", std::nullopt, R"({"date":"7"})", "Needed 7", "7"},
        {"neither key", "100", R"({"other":"1"})", "Noneed <none>", std::nullopt},
        {"neither key, nothing stored", std::nullopt, R"({"other":"1"})", "Noneed <none>", std::nullopt},
        {"date as a number", "100", R"({"date":150})", "Needed 150", "150"},
        {"date as an array", "100", R"({"date":[150]})", "Noneed <none>", std::nullopt},
        {"answer an array", "100", R"([1,2])", "Noneed <none>", std::nullopt},
        {"a date longer than a change time", "100", R"({"date":")" + std::string(33, '9') + R"("})",
         "Noneed <none>", std::nullopt},
        {"a date of 33 MiB", "100", R"({"date":")" + std::string(33 << 20, '9') + R"("})", "Noneed <none>",
         std::nullopt},
        {"the longest change time", "100", R"({"date":")" + std::string(32, '9') + R"("})",
         "Needed " + std::string(32, '9'), std::string(32, '9')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
        if (c.stored) storeTime("5", *c.stored);
        // A case that needed an update leaves its page request open. It is cancelled, and its
        // error event run out and cleared, before the next case begins; the count of requests goes
        // on growing, hence the comparison with before.
        model->cancelAll();
        drain();
        delegate->events.clear();
        auto before = requestCount();

        model->wallpaperDataCheckUpdateTimeByCate("5", true);
        ASSERT_EQ(requestCount(), before + 1);
        EXPECT_EQ(lastAddress(), checkUrl("5"));
        EXPECT_EQ(lastRequest().timeout, 4);
        answerLast(c.answer);

        EXPECT_EQ(delegate->events, std::vector<std::string>{c.event});
        if (c.pageTime) {
            ASSERT_EQ(requestCount(), before + 2);
            EXPECT_EQ(lastAddress(), pageUrl("5", 1, *c.pageTime));
            EXPECT_EQ(lastRequest().timeout, 8);
        } else {
            EXPECT_EQ(requestCount(), before + 1);
        }
        // The check itself never stores a time.
        EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), c.stored.value_or(""));
    }
}

TEST_F(UpdateTimeAndPageTest, UpdateCheckWithoutAutoUpdateAsksForNoPage) {
    model->wallpaperDataCheckUpdateTimeByCate("5", false);
    answerLast(R"({"date":"150"})");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Needed 150"});
    EXPECT_EQ(requestCount(), 1u);
}

TEST_F(UpdateTimeAndPageTest, FailedUpdateCheckReportsAnErrorAndAsksForNothing) {
    storeTime("5", "100");
    // Three kinds of failure: the request itself, a body that does not parse, and a status of 500.
    // The last carries a date newer than the stored 100, so without a look at the status it would
    // count as an update.
    model->wallpaperDataCheckUpdateTimeByCate("5", true);
    failLast();
    model->wallpaperDataCheckUpdateTimeByCate("5", true);
    answerLast("not json", 200);
    model->wallpaperDataCheckUpdateTimeByCate("5", true);
    answerLast(R"({"date":"900"})", 500);
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"UpdateListError", "UpdateListError", "UpdateListError"}));
    EXPECT_EQ(requestCount(), 3u);
    EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "100");
}

TEST_F(UpdateTimeAndPageTest, UpdateCheckTimesOutAfterFourSeconds) {
    model->wallpaperDataCheckUpdateTimeByCate("5", true);
    advance(3.9);
    EXPECT_TRUE(delegate->events.empty());
    advance(0.2);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"UpdateListError"});
}

TEST_F(UpdateTimeAndPageTest, FirstPageIsDeliveredAndItsTimeStored) {
    // The last argument is the direction: 0 is an update of the list and 1 a further page. Only
    // the first stores the time, and it is the time given here, not one read from the answer.
    model->wallpaperDataByCate("5", 1, "150", 0);
    EXPECT_EQ(lastAddress(), pageUrl("5", 1, "150"));
    EXPECT_EQ(lastRequest().timeout, 8);
    // A page the server marks as failed is still a page.
    answerLast(R"({"fail":"1","wallpaper":[]})");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"UpdateListComplete 150"});
    EXPECT_EQ(kit::stringValue(kit::get(delegate->answer, "fail")), "1");
    EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "150");
    EXPECT_EQ(defaults().objectForKey("WallPaperUpdateTimeByCate"), (kit::Value{{"5", "150"}}));
}

TEST_F(UpdateTimeAndPageTest, StoredTimeReachesTheDiskOffTheMainThread) {
    // Reads the file itself, as the defaults in memory already show the new time. A missing or
    // unreadable file gives a null value.
    auto timesOnDisk = [] {
        auto bytes = kit::AppHome::readFile(kit::UserDefaults::filePath());
        auto stored = bytes ? kit::PropertyList::fromBinaryData(*bytes) : std::nullopt;
        return stored ? kit::get(*stored, "WallPaperUpdateTimeByCate") : kit::Value();
    };
    model->wallpaperDataByCate("5", 1, "150", 0);
    transport->respond(0, 200, {{"Content-Type", "text/html"}}, R"({"wallpaper":[]})");
    // Only what the page needs runs: the parse in the background, then the handler on the main loop.
    while (delegate->events.empty()) {
        kit::Dispatch::drainBackground();
        // A turn that returns false fails the test, so a page that never arrives cannot keep the
        // loop going forever.
        ASSERT_TRUE(kit::RunLoop::main().runTurn());
    }
    EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "150");
    EXPECT_TRUE(timesOnDisk().is_null());  // the callback did not wait for the disk
    drain();
    EXPECT_EQ(timesOnDisk(), (kit::Value{{"5", "150"}}));
}

TEST_F(UpdateTimeAndPageTest, PageOutcomesByDirection) {
    struct Case {
        int direction;
        std::optional<std::string> body;  // none: the request fails
        std::vector<std::string> events;
    };
    // Direction 0 ends in the UpdateList events, 1 in the GetList events, and 2 and -1 in none,
    // whether the page came or not. An empty body is a failure here, unlike in the update check,
    // where it is an answer with a meaning.
    const Case cases[] = {
        {1, R"({"wallpaper":[{"aa":"1"}]})", {"GetListComplete"}},
        {0, "", {"UpdateListError"}},
        {1, "", {"GetListError"}},
        {0, std::nullopt, {"UpdateListError"}},
        {1, std::nullopt, {"GetListError"}},
        {2, R"({"wallpaper":[]})", {}},
        {2, std::nullopt, {}},
        {-1, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        delegate->events.clear();
        model->wallpaperDataByCate("7", 3, "150", c.direction);
        EXPECT_EQ(lastAddress(), pageUrl("7", 3, "150"));
        if (c.body)
            answerLast(*c.body);
        else
            failLast();
        EXPECT_EQ(delegate->events, c.events);
    }
    EXPECT_EQ(model->getPicUpdateTimeByCateID("7"), "");
}

TEST_F(UpdateTimeAndPageTest, PagesAreReadAsTheListReadsThemAndOnlyPagesOfTheWrongFormFail) {
    struct Case {
        const char* what;
        std::string body;
        std::optional<std::string> delivered;  // the "wallpaper" delivered (JSON); none: the page failed
    };
    // A page fails if the answer is no object, if wallpaper is there but is not an array, or if it
    // has entries and none of them is an object. Otherwise it is delivered without the entries
    // that are no objects, also inside a day's pictures, and the objects kept stay as they came,
    // even with a number as an id. An empty array and a missing wallpaper are both valid pages.
    const Case cases[] = {
        // Failures: nothing stored, the time untouched.
        {"an answer that is no object", R"([{"aa":"1"}])", std::nullopt},
        {"a wallpaper that is no array", R"({"count":"3","wallpaper":{"aa":"1"}})", std::nullopt},
        {"a wallpaper that is a text", R"({"wallpaper":"1,2,3"})", std::nullopt},
        {"a wallpaper that is null", R"({"wallpaper":null})", std::nullopt},
        {"items that are arrays", R"({"count":"3","wallpaper":[["1","a"],["2","b"]]})", std::nullopt},
        {"items that are texts or numbers", R"({"wallpaper":["x",5,null,true]})", std::nullopt},
        {"day groups that are arrays", R"({"list_type":"1","wallpaper":[[1,2],[3]]})", std::nullopt},
        // Read as the list reads them: a missing text is the empty one.
        {"items without an id", R"({"wallpaper":[{"ae":"a.jpg"},{"aa":"","ae":"b.jpg"},{"aa":null}]})",
         R"([{"ae":"a.jpg"},{"aa":"","ae":"b.jpg"},{"aa":null}])"},
        {"entries that are no objects beside items",
         R"({"wallpaper":[["1"],{"aa":"2","ae":"b.jpg"},{"ae":"c.jpg"},{"aa":3}]})",
         R"([{"aa":"2","ae":"b.jpg"},{"ae":"c.jpg"},{"aa":3}])"},
        {"day groups without a day, for the list to skip",
         R"({"list_type":"1","wallpaper":[{"id":"9","d_wallpaper":[{"aa":"1"}]},{"d":"","id":"8"}]})",
         R"([{"id":"9","d_wallpaper":[{"aa":"1"}]},{"d":"","id":"8"}])"},
        {"a day's pictures that are no objects",
         R"({"list_type":1,"wallpaper":[{"d":"86400","d_wallpaper":[{"aa":"1"},["2"],{}]},[5]]})",
         R"([{"d":"86400","d_wallpaper":[{"aa":"1"},{}]}])"},
        {"a day whose pictures are no array",
         R"({"list_type":"1","wallpaper":[{"d":"1","d_wallpaper":{"aa":"1"}}]})",
         R"([{"d":"1","d_wallpaper":{"aa":"1"}}])"},
        {"an empty page", R"({"wallpaper":[]})", "[]"},
        {"a page without pictures", R"({"count":"0"})", "null"},
    };
    for (int direction : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " direction " + std::to_string(direction));
            delegate->events.clear();
            // Forgets the last answer, so a page that is reported but not handed over cannot pass
            // on what the case before left behind.
            delegate->answer = kit::Value();
            model->wallpaperDataByCate("7", 1, "150", direction);
            answerLast(c.body);
            if (!c.delivered) {
                EXPECT_EQ(delegate->events,
                          std::vector<std::string>{direction == 0 ? "UpdateListError" : "GetListError"});
                EXPECT_EQ(model->getPicUpdateTimeByCateID("7"), "");
                continue;
            }
            EXPECT_EQ(delegate->events, std::vector<std::string>{direction == 0 ? "UpdateListComplete 150"
                                                                                : "GetListComplete"});
            EXPECT_EQ(kit::get(delegate->answer, "wallpaper"), kit::parseJson(*c.delivered));
            // A delivered update has stored 150; the failing cases of the next round expect an
            // empty time, so it is put back.
            model->savePicUpdateTimeByCateID("7", "");
        }
    }
}

TEST_F(UpdateTimeAndPageTest, APageKeepsWhatFitsItsBoundsAndSaysWhatItLeftOutInOneLine) {
    const auto items = [](int from, int to) {
        auto array = kit::Value::array();
        for (int i = from; i < to; ++i) array.push_back(kit::Value{{"aa", std::to_string(i)}});
        return array;
    };
    const auto day = [](const std::string& id, kit::Value pictures) {
        return kit::Value{{"d", "86400"}, {"id", id}, {"d_wallpaper", std::move(pictures)}};
    };
    const std::string id128(128, '7'), address1024 = "http://t.test/" + std::string(1010, 'a');
    struct Case {
        const char* what;
        kit::Value page;
        kit::Value delivered;  // the page as delivered
        bool saysSo;
    };
    // The bounds are 1000 entries a page, 128 characters for an id and 1024 for an address or a
    // subject. A picture's address is measured with root_site in front, so 14 + 1010 passes and 14
    // + 1011 does not, and a prefix of 1025 rules out even pictures without an address of their
    // own. In a grouped page each day header takes one place: 1 + 600, then 1 + 398 fills the
    // thousand, so the second day stops after picture 997 and the third is left out. What is too
    // long is dropped whole, not cut short.
    const Case cases[] = {
        {"a thousand pictures", {{"wallpaper", items(0, 1000)}}, {{"wallpaper", items(0, 1000)}}, false},
        {"a hundred thousand pictures",
         {{"wallpaper", items(0, 100000)}},
         {{"wallpaper", items(0, 1000)}},
         true},
        {"day headers count as pictures",
         {{"list_type", "1"},
          {"wallpaper", {day("a", items(0, 600)), day("b", items(600, 1200)), day("c", {})}}},
         {{"list_type", "1"}, {"wallpaper", {day("a", items(0, 600)), day("b", items(600, 998))}}},
         true},
        {"the longest id and address",
         {{"root_site", "http://t.test/"}, {"wallpaper", {{{"aa", id128}, {"ae", std::string(1010, 'a')}}}}},
         {{"root_site", "http://t.test/"}, {"wallpaper", {{{"aa", id128}, {"ae", std::string(1010, 'a')}}}}},
         false},
        {"an id or address a character longer",
         {{"root_site", "http://t.test/"},
          {"wallpaper",
           {{{"aa", id128 + "7"}}, {{"aa", "2"}, {"ae", std::string(1011, 'a')}}, {{"aa", "3"}}}}},
         {{"root_site", "http://t.test/"}, {"wallpaper", {{{"aa", "3"}}}}},
         true},
        {"an id of 10 MiB",
         {{"wallpaper", {{{"aa", std::string(10 << 20, '1')}}, {{"aa", "2"}}}}},
         {{"wallpaper", {{{"aa", "2"}}}}},
         true},
        {"an address prefix too long for any picture",
         {{"root_site", address1024 + "b"}, {"wallpaper", items(0, 3)}},
         {{"root_site", address1024 + "b"}, {"wallpaper", kit::Value::array()}},
         true},
        {"a day's header beyond its bounds",
         {{"list_type", "1"},
          {"wallpaper",
           {{{"d", "1"}, {"id", id128 + "7"}},
            {{"d", "2"}, {"pic_url", address1024 + "b"}},
            {{"d", "3"}, {"layer_url", address1024 + "b"}},
            {{"d", "4"}, {"subject", address1024 + "b"}},
            {{"d", "5"}, {"pic_url", address1024}}}}},
         {{"list_type", "1"}, {"wallpaper", {{{"d", "5"}, {"pic_url", address1024}}}}},
         true},
        {"an advertisement address beyond its bound",
         {{"list_type", "1"}, {"banner", address1024 + "b"}, {"wallpaper", kit::Value::array()}},
         {{"list_type", "1"}, {"wallpaper", kit::Value::array()}},
         true},
        {"a banner beyond its bounds",
         {{"banner", {{{"banner_id", "1"}, {"banner_txt", address1024 + "b"}}}}, {"wallpaper", items(0, 1)}},
         {{"wallpaper", items(0, 1)}},
         true},
        {"a banner within them",
         {{"banner", {{{"banner_id", id128}, {"banner_pic", address1024}}}}, {"wallpaper", items(0, 1)}},
         {{"banner", {{{"banner_id", id128}, {"banner_pic", address1024}}}}, {"wallpaper", items(0, 1)}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A log for each case: however much is left out, even 99000 pictures, the page gives one
        // line, and a page kept whole gives none.
        kit::testing::CapturedLog log;
        delegate->events.clear();
        model->wallpaperDataByCate("7", 2, "150", 1);
        answerLast(c.page.dump());
        // Leaving things out is no failure: even a page that loses all its pictures is reported as
        // complete.
        EXPECT_EQ(delegate->events, std::vector<std::string>{"GetListComplete"});
        // Pages this large print unreadably: their sizes say enough.
        EXPECT_TRUE(delegate->answer == c.delivered) << delegate->answer.dump().size() << " bytes delivered, "
                                                     << c.delivered.dump().size() << " expected";
        EXPECT_EQ(log.lines().size(), c.saysSo ? 1u : 0u);
    }
}

// If the time were stored with nobody to receive the page, the next check would find the list up
// to date though its pictures had never been handed over.
TEST_F(UpdateTimeAndPageTest, FirstPageWithoutDelegateStoresNothing) {
    model->setDelegrate({});
    model->wallpaperDataByCate("5", 1, "150", 0);
    answerLast(R"({"wallpaper":[]})");
    EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "");

    // A delegate that has gone away counts as none.
    auto passing = std::make_shared<RecordingDelegate>();
    model->setDelegrate(passing);
    passing.reset();
    model->wallpaperDataByCate("5", 1, "160", 0);
    answerLast(R"({"wallpaper":[]})");
    EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "");
}

TEST_F(UpdateTimeAndPageTest, NewPageRequestCancelsThePendingOne) {
    model->wallpaperDataByCate("5", 2, "150", 1);
    model->wallpaperDataByCate("5", 1, "150", 0);
    // Requests are numbered from 0 in the order sent. The cancelled one still reports, as a
    // failure in its own direction: it was a further page, so the event is GetListError.
    EXPECT_EQ(transport->state(0), kit::ScriptedTransport::State::Cancelled);
    drain();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"GetListError"});
    answerLast(R"({"wallpaper":[]})");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"GetListError", "UpdateListComplete 150"}));
}

TEST_F(UpdateTimeAndPageTest, NewUpdateCheckCancelsThePendingOne) {
    model->wallpaperDataCheckUpdateTimeByCate("5", true);
    // One check is kept for all lists together, so a check of list 6 ends the one of list 5.
    model->wallpaperDataCheckUpdateTimeByCate("6", true);
    EXPECT_EQ(transport->state(0), kit::ScriptedTransport::State::Cancelled);
    answerLast(R"({"date":"1"})");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"UpdateListError", "Needed 1"}));
}

TEST_F(UpdateTimeAndPageTest, CancelAllCancelsBothKeptRequests) {
    model->cancelAll();
    drain();
    EXPECT_TRUE(delegate->events.empty());

    model->wallpaperDataCheckUpdateTimeByCate("5", true);
    model->wallpaperDataByCate("5", 2, "150", 1);
    model->wallpaperSearchWord("sky");  // not kept: runs on
    model->cancelAll();
    drain();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"UpdateListError", "GetListError"}));
    // Request 2 is the search; the check and the page before it were 0 and 1.
    EXPECT_EQ(transport->state(2), kit::ScriptedTransport::State::Pending);

    // Cancelling what has ended changes nothing.
    model->cancelAll();
    drain();
    EXPECT_EQ(delegate->events.size(), 2u);
}

TEST_F(UpdateTimeAndPageTest, ReleasedModelStillDeliversItsAnswer) {
    model->wallpaperDataByCate("5", 2, "150", 1);
    // Lets go of the test's model while the request is still open. The answer must reach the
    // delegate all the same, so its handling may not depend on the owner keeping the model.
    model.reset();
    answerLast(R"({"wallpaper":[]})");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"GetListComplete"});
}

TEST_F(UpdateTimeAndPageTest, ValuesCannotAddOrCutParameters) {
    // Here & becomes %26, = %3D, # %23 and a space %20, so the list id and the time stay single
    // values; unescaped, the & would begin a second p and the # would cut off everything after it.
    model->wallpaperDataByCate("5&p=9", 1, "1#2 3", 0);
    EXPECT_EQ(lastAddress(), content("wallpapers.php?cate_id=5%26p%3D9&p=1&t=1%232%203&" + tail()));
    model->wallpaperDataCheckUpdateTimeByCate("风景", true);
    // The name goes out as two bytes a character, as in GBK, not as the three each that UTF-8
    // takes.
    EXPECT_EQ(lastAddress(), content("date.php?cate_id=%B7%E7%BE%B0&" + tail()));
}

TEST_F(UpdateTimeAndPageTest, UnescapableValueFailsWithoutSending) {
    // The bytes are one character that GBK does not have, so it cannot be put into an address. The
    // delegate gets an error even though nothing was sent, so a list waiting for the end of its
    // check is not left hanging.
    model->wallpaperDataCheckUpdateTimeByCate("\xF0\x9F\x98\x80", true);
    drain();
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"UpdateListError"});
}

TEST_F(UpdateTimeAndPageTest, StoredTimesOfTheWrongTypeAreReadLeniently) {
    // A number is read as its text, and an array as no time at all.
    defaults().setObject(kit::Value{{"5", 150}, {"6", kit::Value::array()}}, "WallPaperUpdateTimeByCate");
    EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "150");
    EXPECT_EQ(model->getPicUpdateTimeByCateID("6"), "");

    // If the stored object is not a dictionary it reads as having no times, and the next save
    // replaces it with a proper one.
    defaults().setObject(kit::Value::array({1, 2}), "WallPaperUpdateTimeByCate");
    EXPECT_EQ(model->getPicUpdateTimeByCateID("5"), "");
    model->savePicUpdateTimeByCateID("5", "160");
    EXPECT_EQ(defaults().objectForKey("WallPaperUpdateTimeByCate"), (kit::Value{{"5", "160"}}));
}

}  // namespace
}  // namespace talvex::test
