// The list's page answers into its content: whatever the pages hold, the grid counts exactly the
// pictures the list keeps for the browser, every id and thumbnail address it keeps stays within what
// a page may bring, and an answer that failed changes nothing stored.
//
// Input: one byte for the list (modulo 3: a category, the daily list, a search), then steps: one byte picks
// asking again (odd: the pull-down, or the error panel's retry of a search) or the next page, and each
// request the list sends on the way takes one byte of status and content type, one of the split, two of body
// length and the body. Requests left when the input ends fail, as do the pictures and usage reports.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "AppNames.h"
#include "ImageListView_time/ImageListSession.h"
#include "ImageListView_time/ImageListViewController.h"
#include "ListChoice.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Window.h"
#include "tests/fuzz/FuzzAnswer.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/fuzz/FuzzInput.h"

namespace fs = std::filesystem;

namespace {

class World : public kit::testing::ScreenEnvironment {
  public:
    World() {
        fuzz::useScriptedServers();
        // Pictures on a transport of their own: whatever address a page gives them, they are never
        // taken for the list's requests.
        kit::ImageLoader::setShared(std::make_shared<kit::ImageLoader>(kit::ImageCache::shared(), pictures));
    }
    ~World() override {
        kit::ImageLoader::shared()->cancelAll();
        kit::Settings::setCurrent(kit::Settings());
    }
    void TestBody() override {}
    using kit::testing::ScreenEnvironment::transport;
    using kit::testing::ScreenEnvironment::window;

    std::shared_ptr<kit::ScriptedTransport> pictures = std::make_shared<kit::ScriptedTransport>();
};

// The list's own requests (update time, pages, search), which take the input: those to the content and
// search servers. Usage reports go to the ping server.
bool isListRequest(const kit::ScriptedTransport& transport, std::size_t index) {
    const std::string url = transport.request(index).url;
    const auto& settings = kit::Settings::current();
    return url.starts_with(settings.contentServer()) || url.starts_with(settings.searchServer());
}

// Whether the list waits for a request the input answers.
bool waitsForList(const kit::ScriptedTransport& transport) {
    for (std::size_t i = 0; i < transport.count(); ++i)
        if (transport.state(i) == kit::ScriptedTransport::State::Pending && isListRequest(transport, i))
            return true;
    return false;
}

// Answers the list's requests; true when each of them had a success status.
bool answerAll(World& world, FuzzInput& input) {
    static const char* const kTypes[] = {"text/html; charset=utf-8", "application/json", "text/plain", ""};
    static const int kStatuses[] = {200, 200, 200, 200, 404, 500, 204, 302};
    auto& transport = *world.transport;
    bool succeeded = true;
    for (std::size_t i = 0; i < transport.count(); ++i) {
        if (transport.state(i) != kit::ScriptedTransport::State::Pending) continue;
        bool listRequest = isListRequest(transport, i);
        if (!listRequest || input.empty()) {
            transport.fail(i, kit::Error{kit::ErrorCode::kCannotConnectToHost, "offline"});
            succeeded = succeeded && !listRequest;
        } else {
            succeeded = fuzz::answerFromInput(transport, i, input, kStatuses, kTypes) && succeeded;
        }
        world.drain();
    }
    world.pictures->failPending(kit::Error{kit::ErrorCode::kCannotConnectToHost, "offline"});
    world.advance(1);
    return succeeded;
}

void checkCounts(talvex::ImageListViewController& list) {
    const auto& photos = list.session()->contents().photos();
    auto& grid = *list.collectionView();
    int sections = list.numberOfSectionsInCollectionView(grid);
    std::size_t items = 0;
    for (int s = 0; s < sections; ++s) {
        int n = list.numberOfItemsInSection(grid, s);
        FUZZ_CHECK(n >= 0);
        items += std::size_t(n);
    }
    // The daily list keeps each day's heading picture beside the day's items.
    std::size_t headings = 0;
    for (const auto& photo : photos) headings += photo.isHeader ? 1 : 0;
    FUZZ_CHECK(items + headings == photos.size());
}

// A page's ids and thumbnail addresses are bounded (an id 128 bytes, an address 1024).
void checkBounds(talvex::ImageListViewController& list) {
    const auto& contents = list.session()->contents();
    for (const auto& photo : contents.photos()) FUZZ_CHECK(photo.id.size() <= 128);
    for (int s = 0; s < contents.sectionCount(); ++s)
        for (int row = 0; row < contents.imageCount(s); ++row)
            FUZZ_CHECK(contents.thumbnailAt(s, row).value_or("").size() <= 1024);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzInput input(data, size);
    World world;
    auto list = kit::make<talvex::ImageListViewController>();
    world.window->addSubview(list->view());
    world.drain();
    const std::uint8_t choice = input.byte() % 3;
    const bool search = choice == 2;
    list->showList(search ? talvex::ListChoice{talvex::ListKind::Search, talvex::kSearchListId, "风景"}
                          : talvex::ListChoice::category(choice == 1 ? talvex::kDailyListId : "7", "name"));
    world.drain();
    // Else the input would never reach the list's pages.
    FUZZ_CHECK(waitsForList(*world.transport));
    while (true) {
        auto before = fuzz::filesUnder(kit::AppHome::documents());
        auto defaultsBefore = kit::UserDefaults::standard().dictionaryRepresentation();
        bool succeeded = answerAll(world, input);
        checkCounts(*list);
        checkBounds(*list);
        if (!succeeded) {
            FUZZ_CHECK(fuzz::filesUnder(kit::AppHome::documents()) == before);
            FUZZ_CHECK(kit::UserDefaults::standard().dictionaryRepresentation() == defaultsBefore);
        }
        if (input.empty()) break;
        if (input.byte() % 2 == 0)
            list->showNextPageData();
        else if (search)
            list->SearchDataErrorViewRefreshBtnOnClick();
        else
            list->refresh();
        world.drain();
    }
    list->view()->removeFromSuperview();
    world.drain();
    return 0;
}
