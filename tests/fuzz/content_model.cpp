// The content model over the scripted transport: every kind of request it makes, answered with any
// status, content type and body, in one piece or split. What it stores equals what it delivered, an
// answer that failed changes nothing stored, every stored file stays in the home's folders and the
// user defaults stay savable.
//
// Input: steps. Each step is one byte naming the request to make, then, for each request the model
// sends on the way, one byte of status and content type, one of the split, two of body length and
// the body (at most 32 steps). Requests left when the input ends fail as the network does.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/Environment.h"
#include "tests/fuzz/FuzzAnswer.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/fuzz/FuzzInput.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxSteps = 32;

class World : public kit::testing::Environment {
  public:
    void TestBody() override {}
};

struct Delivered : talvex::WallpaperModelDelegrate {
    std::optional<kit::Value> catalog, words;
    void WallpaperModelGetCatalogListComplete(const kit::Value& array, const std::string&) override {
        catalog = array;
    }
    void WallpaperModelGetSearchRecommondWordComplete(const kit::Value& answer) override { words = answer; }
};

// Names the files a step wrote, removed or changed, for the finding's report.
void reportChanges(const std::map<fs::path, std::string>& before,
                   const std::map<fs::path, std::string>& after) {
    for (const auto& [path, bytes] : after)
        if (!before.count(path) || before.at(path) != bytes)
            std::fprintf(stderr, "written: %s\n", path.c_str());
    for (const auto& [path, bytes] : before)
        if (!after.count(path)) std::fprintf(stderr, "removed: %s\n", path.c_str());
}

void startRequest(talvex::WallpaperModel& model, std::uint8_t what) {
    switch (what % 9) {
        case 0:
            model.wallpaperCatalogListData();
            break;
        case 1:
            model.wallpaperSearchRecommmondWordListData();
            break;
        case 2:
            model.wallpaperDataCheckUpdateTimeByCate("6", what & 0x10);
            break;
        case 3:
            model.wallpaperDataByCate("6", 1, "1418025600", 0);
            break;
        case 4:
            model.wallpaperDataByCate("200", 2, "1418025600", 1);
            break;
        case 5:
            model.wallpaperGetPicInfo("1001", "42", "43");
            break;
        case 6:
            model.wallpaperSearchWord("城市");
            break;
        case 7:
            model.wallpaperDownloadWelcomePicture();
            break;
        case 8:
            model.savePhotoDetaiInfo();
            break;
    }
}

// Answers what the model asked for; true when every answer was a success status.
bool answerAll(World& world, kit::ScriptedTransport& transport, FuzzInput& input) {
    static const char* const kTypes[] = {"text/html; charset=utf-8", "application/json", "text/plain",
                                         "image/jpeg", ""};
    static const int kStatuses[] = {200, 200, 200, 204, 304, 404, 500, 302};
    bool succeeded = true;
    for (std::size_t i = 0; i < transport.count(); ++i) {
        if (transport.state(i) != kit::ScriptedTransport::State::Pending) continue;
        if (input.empty()) {
            transport.fail(i, kit::Error{kit::ErrorCode::kCannotConnectToHost, "offline"});
            succeeded = false;
        } else {
            succeeded = fuzz::answerFromInput(transport, i, input, kStatuses, kTypes) && succeeded;
        }
        world.drain();
    }
    return succeeded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World world;
    fuzz::useScriptedServers();
    kit::Bundle::setResourceRoot(TALVEX_SOURCE_DIR "/resources");
    auto transport = std::make_shared<kit::ScriptedTransport>();
    kit::Transport::setShared(transport);
    talvex::WallpaperModel::forgetPhotoDetaiInfoForTesting();
    auto delivered = std::make_shared<Delivered>();
    {
        auto model = kit::make<talvex::WallpaperModel>();
        model->setDelegrate(delivered);
        const fs::path documents = kit::AppHome::documents();
        // The device identifier is made once, with the first request, and its file is written later on
        // the home's disk queue: made and written here, it is no change a step makes.
        model->gethrvShort();
        world.drain();
        FuzzInput input(data, size);
        // Each step walks the home and saves the defaults: a bound on the steps keeps every input quick.
        for (int step = 0; step < kMaxSteps && !input.empty(); ++step) {
            auto before = fuzz::filesUnder(world.home());
            auto defaultsBefore = kit::UserDefaults::standard().dictionaryRepresentation();
            delivered->catalog.reset();
            delivered->words.reset();
            startRequest(*model, input.byte());
            world.drain();
            bool succeeded = answerAll(world, *transport, input);
            FUZZ_CHECK(kit::UserDefaults::standard().synchronize());
            auto after = fuzz::filesUnder(world.home());
            if (!succeeded) {
                // Only the defaults file may be written again (with the same values).
                after.erase(kit::UserDefaults::filePath());
                before.erase(kit::UserDefaults::filePath());
                reportChanges(before, after);
                FUZZ_CHECK(after == before);
                FUZZ_CHECK(kit::UserDefaults::standard().dictionaryRepresentation() == defaultsBefore);
            }
            for (const auto& [path, bytes] : after)
                FUZZ_CHECK(path.lexically_relative(world.home()).begin()->string() != "..");
            // A stored list is what was delivered.
            auto catalog = documents / "Catalog.dat";
            if (after.count(catalog) && after[catalog] != before[catalog]) {
                FUZZ_CHECK(delivered->catalog.has_value());
                FUZZ_CHECK(kit::get(*kit::parseJson(after[catalog]), "cate_info") == *delivered->catalog);
            }
            auto words = documents / "SearchRecommondWord.dat";
            if (after.count(words) && after[words] != before[words]) {
                FUZZ_CHECK(delivered->words.has_value());
                FUZZ_CHECK(*kit::parseJson(after[words]) == *delivered->words);
            }
        }
        model->cancelAll();
        transport->failPending(kit::Error{kit::ErrorCode::kCancelled, "done"});
        world.drain();
    }
    kit::Transport::setShared(nullptr);
    kit::Settings::setCurrent(kit::Settings());
    talvex::WallpaperModel::forgetPhotoDetaiInfoForTesting();
    return 0;
}
