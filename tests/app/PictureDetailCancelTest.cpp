/*
 * Checks that a cancelled description request tells the delegate nothing, whether an answer or a
 * failure reaches it afterwards, and that the next request is answered as usual.
 */
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace talvex::test {
namespace {

// Both members are protected in the base. The table's lambdas run inside a class derived from this
// one and reach them through a PictureDetailCancelTest reference, which protected access would not
// allow.
class PictureDetailCancelTest : public ModelFixture {
  public:
    using ModelFixture::answer;
    using ModelFixture::transport;
};

TEST_F(PictureDetailCancelTest, ACancelledRequestNeverAnswersAndTheNextOneDoes) {
    const std::pair<const char*, std::function<void(PictureDetailCancelTest&, std::size_t)>> endings[] = {
        {"answered", [](auto& t, std::size_t i) { t.answer(i, R"({"1":"旧的","detid":"d1"})"); }},
        {"failed",
         [](auto& t, std::size_t i) {
             t.transport->fail(i, kit::Error{kit::ErrorCode::kCannotConnectToHost, "offline"});
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        model->wallpaperGetPicInfo("1", "", "");
        drain();
        // Remembered before cancelling, so that the ending is aimed at the cancelled request.
        auto pending = requestCount() - 1;
        model->wallpaperCancelPicInfo();
        end(*this, pending);
        drain();
        EXPECT_EQ(delegate->events, std::vector<std::string>{});

        model->wallpaperGetPicInfo("2", "", "");
        drain();
        answerLast(R"({"1":"新的"})");
        EXPECT_EQ(delegate->events, std::vector<std::string>{"Info 新的"});
        delegate->events.clear();
    }
}

TEST_F(PictureDetailCancelTest, CancellingWithNothingPendingChangesNothing) {
    model->wallpaperCancelPicInfo();
    model->wallpaperGetPicInfo("3", "", "");
    drain();
    answerLast(R"({"1":"山"})");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"Info 山"});
}

}  // namespace
}  // namespace talvex::test
