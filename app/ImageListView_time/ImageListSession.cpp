/*
 * Runs a wallpaper list's requests: it asks the model for an update check, pages or a search,
 * turns the answers into contents_ and tells the delegate what to show. A check's answer leads to
 * keeping the list, restoring the stored one or installing a first page, and endCycle closes that
 * round. showNextPage then adds pages until decideEnd ends the list. request_ keeps refreshes,
 * retries and further pages from overlapping. restart drops the work of the previous content
 * before start asks for the new, and content_ tells a first page still being read which content it
 * belongs to.
 */
#include "ImageListView_time/ImageListSession.h"

#include "AppNames.h"
#include "HTTPService/PingbackService.h"
#include "WallpaperModel/WallpaperModel.h"

#include "kit/base/Format.h"
#include "kit/base/Gb18030.h"
#include "kit/base/Make.h"
#include "kit/base/Random.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/UserDefaults.h"

#include <algorithm>
#include <limits>

namespace talvex {
namespace {

// Brings a server's count into the range of int: -5 gives 0, and a number above the largest int
// gives that int.
int clampCount(std::int64_t n) {
    return int(std::clamp<std::int64_t>(n, 0, std::numeric_limits<int>::max()));
}

// One stored object holds the positions of the lists by id, so it is read, changed in one key and
// written back whole; writing this entry alone would drop the others.
void storePosition(const std::string& cateId, float offset) {
    auto& defaults = kit::UserDefaults::standard();
    kit::Value positions = defaults.objectForKey(kListPositionsKey);
    if (!positions.is_object()) positions = kit::Value::object();
    positions[cateId] = ImageListContents::positionText(offset);
    defaults.setObject(positions, kListPositionsKey);
}

std::shared_ptr<PingbackService> pingback() {
    return PingbackService::sharedPingbackService();
}

}  // namespace

// shared_from_this in makeModel needs a shared_ptr to own the session already, so the model cannot
// be made in a constructor.
void ImageListSession::init() {
    makeModel();
}

void ImageListSession::makeModel() {
    model_ = kit::make<WallpaperModel>();
    model_->setDelegrate(shared_from_this());
}

// Changes the choice alone: the contents and a running request stay as they are until restart,
// which reads kind_ to decide whether the grid goes.
void ImageListSession::setChoice(const ListChoice& choice) {
    kind_ = choice.kind;
    id_ = choice.id;
    name_ = choice.name;
}

std::string ImageListSession::title() const {
    if (kind_ == ListKind::Search) return name_;
    return kit::Gb18030::unescape(name_).value_or(name_);
}

// ---- Requests

void ImageListSession::restart() {
    // A first page being read off the main thread compares this number when it comes back; a
    // changed one keeps it from being installed over the new content.
    ++content_;
    // Drops a showEnd that endList put off, which would otherwise mark the new list as ended.
    kit::RunLoop::main().cancelPerforms(this);
    // Detached before cancelling, so that nothing cancelAll sets off reaches the session as an
    // answer to the new content.
    model_->setDelegrate({});
    model_->cancelAll();
    makeModel();
    request_ = Request::None;
    ended_ = false;
    updateTime_.clear();
    contents_.clearBanner();
    // A search keeps the old grid until WallpaperModelGetSearchWordComplete clears it.
    if (kind_ != ListKind::Search) contents_.clearGrid();
}

// Does not look at isRequestRunning, unlike askForUpdate and search, so it belongs after restart,
// which sets request_ back to None.
void ImageListSession::start() {
    request_ = Request::Cycle;
    if (kind_ == ListKind::Search)
        model_->wallpaperSearchWord(name_);
    else
        model_->wallpaperDataCheckUpdateTimeByCate(id_, true);
}

// A running request is checked here as well as in askForUpdate, so that a refused pull leaves no
// stored position, flag or pingback behind.
bool ImageListSession::refresh() {
    if (kind_ == ListKind::Search || isRequestRunning()) return false;
    if (!id_.empty()) storePosition(id_, kind_ == ListKind::Category ? CategoryTop : 0);
    pulledDown_ = true;
    pingback()->doPingback_slideupdate(id_);
    askForUpdate();
    return true;
}

void ImageListSession::askForUpdate() {
    if (isRequestRunning()) return;
    request_ = Request::Cycle;
    model_->wallpaperDataCheckUpdateTimeByCate(id_, true);
}

void ImageListSession::search() {
    if (isRequestRunning()) return;
    request_ = Request::Cycle;
    model_->wallpaperSearchWord(name_);
}

void ImageListSession::retry() {
    if (kind_ == ListKind::Search)
        search();
    else
        askForUpdate();
}

// Asks for the page after pageIndex_ without counting it yet: at page 3 it asks for 4, and if that
// fails pageIndex_ is still 3, so the next call asks for 4 again.
bool ImageListSession::showNextPage() {
    if (ended_ || isRequestRunning()) return false;
    model_->wallpaperDataByCate(id_, pageIndex_ + 1, updateTime_, 1);
    request_ = Request::NextPage;
    return true;
}

// request_ is cleared first, so the delegate can start another request from within the call.
void ImageListSession::endCycle() {
    request_ = Request::None;
    if (auto d = delegate()) d->ImageListSessionCycleEnded();
}

// ---- The update check and the first page

void ImageListSession::WallpaperModelUpdateWallpaperNoneed(const std::optional<std::string>& time) {
    updateTime_ = time.value_or("");
    changesFound_ = false;
    // Read and cleared in one step, so one pull is reported once.
    const bool pulledDown = std::exchange(pulledDown_, false);
    const bool keepsList = !contents_.isEmpty();
    if (auto d = delegate()) d->ImageListSessionFoundNoUpdate(pulledDown, keepsList);
    // A grid already held stays, else the stored list is restored, and both end the cycle. Failing
    // both, page 1 is asked for below and request_ stays Cycle while that request runs.
    if (keepsList || restoreStored()) {
        endCycle();
        return;
    }
    // Nothing to show and nothing stored: ask for the first page rather than wait for good.
    const std::string pageTime = updateTime_.empty() ? model_->getPicUpdateTimeByCateID(id_) : updateTime_;
    model_->wallpaperDataByCate(id_, 1, pageTime, 0);
}

// Leaves the cycle open: the first page is taken by WallpaperModelUpdateWallpaperListComplete.
// changesFound_ later makes installFirstPage pass on the number of new pictures.
void ImageListSession::WallpaperModelUpdateWallpaperNeeded(const std::string& time) {
    changesFound_ = true;
    updateTime_ = time;
    if (auto d = delegate()) d->ImageListSessionFoundUpdate();
    pulledDown_ = false;
}

// A stored list stands in for the failed check; the error shows only when none can be restored.
void ImageListSession::WallpaperModelUpdateWallpaperListError() {
    if (auto d = delegate()) d->ImageListSessionCheckFailed();
    if (!restoreStored())
        if (auto d = delegate()) d->ImageListSessionShowsError();
    endCycle();
}

void ImageListSession::WallpaperModelUpdateWallpaperListComplete(const kit::Value& answer,
                                                                 const std::string& time) {
    if (auto d = delegate()) d->ImageListSessionReceivedFirstPage();
    updateTime_ = time;
    pageIndex_ = 1;

    const auto count = ImageListContents::pageCount(answer);
    // Read before saveCount overwrites it, as new pictures are measured against this number.
    std::int64_t stored = getPicCountByCateID(id_);
    allWallpaperCount_ = int(stored);
    if (!count) {
        if (auto d = delegate()) d->ImageListSessionShowsNoResult();
        endCycle();
        return;
    }
    const std::int64_t server = clampCount(*count);
    if (stored == NoStoredCount) stored = server;
    // Stored 120 and server 150 give 30. When the server's count is not higher, or none was stored
    // and stored was just set equal to it, there is no difference to show and a random number is
    // drawn with the bounds 14 and 41.
    const int newPictures = server > stored ? clampCount(server - stored) : kit::Random::between(14, 41);
    allWallpaperCount_ = int(server);
    saveCount();

    // Read off the main thread; taken in one step on it, unless the list has moved on, when it is only
    // kept as the snapshot of the content it was asked for.
    kit::Dispatch::global().async([session = shared_from_this(), answer, newPictures, content = content_,
                                   model = model_, id = id_, name = name_, tail = pingback()->getHRV()] {
        // Works on copies taken before the hand-over, as restart and setChoice may change the
        // members meanwhile; the captured pointer keeps the session alive through both steps.
        const auto kind = ImageListContents::pageKind(answer);
        auto page = ImageListContents::firstPage(answer, tail);
        const PageEnd end = ImageListContents::pageEnd(answer);
        kit::Dispatch::main().async(
            [session, newPictures, content, model, id, name, kind, end, page = std::move(page)]() mutable {
                if (content == session->content_) {
                    session->installFirstPage(std::move(page), kind, end, newPictures);
                    return;
                }
                if (!kind || id.empty() || page.isEmpty()) return;
                ImageListContents::Place place;
                place.pageIndex = 1;
                place.kind = *kind;
                place.name = name;
                place.id = id;
                // The delegate's grid belongs to other content by now, so the offset is the top
                // for this kind rather than one asked of the delegate.
                place.offset = kind == ListKind::Daily ? 0.0f : CategoryTop;
                place.ended = end != PageEnd::More;
                model->wallpaperWriteListData(page.snapshotValue(place), id);
            });
    });
}

// A page of unknown kind leaves the contents as they are, yet the delegate is still told and the
// cycle still ends. save comes after decideEnd, which sets the ended_ that the snapshot stores.
void ImageListSession::installFirstPage(ImageListContents page, std::optional<ListKind> kind, PageEnd end,
                                        int newPictures) {
    std::optional<ImageListContents::Banner> banner;
    if (kind) {
        // Copied before the page is moved from.
        banner = page.banner();
        replaceContents(std::move(page), *kind);
    }
    if (auto d = delegate())
        d->ImageListSessionShowsFirstPage(banner, changesFound_ ? std::optional(newPictures) : std::nullopt);
    decideEnd(end, false);
    endCycle();
    save();
}

// ---- Further pages

void ImageListSession::WallpaperModelGetWallpaperListComplete(const kit::Value& answer) {
    request_ = Request::None;
    // A page of another list adds nothing to this one; a daily page without days ends it, and is
    // reported once. (A page is only asked while the list goes on.)
    if (kind_ == ListKind::Daily && ImageListContents::pageKind(answer) == ListKind::Daily &&
        !ImageListContents::hasEntries(answer))
        endList(true);
    else
        contents_.appendPage(answer, kind_);
    if (auto d = delegate()) d->ImageListSessionShowsNextPage();
    // Moves pageIndex_ on when more pages follow, so it has to run before save stores that number.
    // Skipped when endList above has already set ended_.
    if (!ended_) decideEnd(ImageListContents::pageEnd(answer), true);
    if (auto d = delegate()) d->ImageListSessionDeliveredNextPage();
    save();
}

void ImageListSession::WallpaperModelGetWallpaperListError() {
    request_ = Request::None;
    if (auto d = delegate()) d->ImageListSessionNextPageFailed();
}

// ---- Search results

void ImageListSession::WallpaperModelGetSearchWordComplete(const kit::Value& answer) {
    endCycle();
    // The old grid goes even when the answer turns out empty; the photos stay until
    // replaceContents.
    contents_.clearGrid();
    if (auto d = delegate()) d->ImageListSessionReceivedSearchResult();
    if (!ImageListContents::hasEntries(answer)) {
        if (auto d = delegate()) d->ImageListSessionShowsNoResult();
        pingback()->doPingback_searchReturnNull(name_);
        return;
    }
    replaceContents(ImageListContents::fromSearch(answer), ListKind::Search);
    if (auto d = delegate()) d->ImageListSessionShowsSearchResult();
    // Search results come as one page, so ended_ is set to make showNextPage refuse.
    showEnd();
}

void ImageListSession::WallpaperModelGetSearchWordError() {
    endCycle();
    if (auto d = delegate()) d->ImageListSessionShowsError();
}

// ---- The end of the list

void ImageListSession::decideEnd(PageEnd end, bool nextPage) {
    // A failed page ends the list as a last one does, but a failed first page is not reported as
    // an end, while a failed further page is.
    if (end != PageEnd::More) {
        endList(end == PageEnd::Last || nextPage);
    } else if (!nextPage) {
        hideEnd();
    } else if (pageIndex_ >= ImageListContents::kMaxPages) {
        // Counted on, the list could no longer be stored and read back.
        endList(true);
    } else {
        // Counts the page just taken: at 3, page 4 has come and pageIndex_ becomes 4. A page that
        // ends the list is not counted, and ended_ then stops the asking.
        ++pageIndex_;
        ended_ = false;
        if (auto d = delegate()) d->ImageListSessionGoesOn();
    }
}

// Sets ended_ right away, so that save and showNextPage see the end before the delayed showEnd
// runs.
void ImageListSession::endList(bool report) {
    if (report) pingback()->doPingback_slideend(id_);
    ended_ = true;
    // Shown once the grid has taken the last page.
    kit::RunLoop::main().performAfter(0, shared_from_this(), &ImageListSession::showEnd);
}

void ImageListSession::showEnd() {
    ended_ = true;
    if (auto d = delegate()) d->ImageListSessionShowsEnd();
}

void ImageListSession::hideEnd() {
    ended_ = false;
    if (auto d = delegate()) d->ImageListSessionHidesEnd();
}

// ---- Snapshot, scroll positions and counts

void ImageListSession::savePosition(float offset) {
    if (kind_ == ListKind::Search || id_.empty()) return;
    storePosition(id_, offset);
}

// Keeps a list without a stored position, which gives none, apart from one stored at 0.
std::optional<float> ImageListSession::storedPosition() const {
    const kit::Value positions = kit::UserDefaults::standard().objectForKey(kListPositionsKey);
    const kit::Value& position = kit::get(positions, id_);
    if (position.is_null()) return std::nullopt;
    return float(kit::doubleValue(position));
}

// Contents are empty after clearGrid, so the check also keeps a blank list from overwriting the
// stored one.
void ImageListSession::save() {
    // A search result is asked afresh every time, and its word could name a category's file.
    if (contents_.isEmpty() || kind_ == ListKind::Search || id_.empty()) return;
    ImageListContents::Place place;
    place.pageIndex = pageIndex_;
    place.kind = kind_;
    place.name = name_;
    place.id = id_;
    auto d = delegate();
    place.offset = (d ? d->gridOffsetForImageListSession() : std::nullopt).value_or(0);
    place.ended = ended_;
    // The model's serial writer keeps the saves of one list in order.
    model_->wallpaperWriteListData(contents_.snapshotValue(place), id_);
}

// photoSet_ counts replacements, not growth: appended pages leave it alone, as they add after the
// photos held and so keep their indexes. kind_ follows the page, even where the choice named
// another kind.
void ImageListSession::replaceContents(ImageListContents contents, ListKind kind) {
    contents_.replaceWith(std::move(contents), kind);
    kind_ = kind;
    ++photoSet_;
}

bool ImageListSession::restoreStored() {
    if (id_.empty()) return false;
    auto snapshot = model_->wallpaperReadListDataForKey(id_);
    return snapshot && restore(*snapshot);
}

// Replaces the contents whole, banner and advertisement included. A snapshot that cannot stand for
// a list is passed to wallpaperSetAsideListDataForKey and gives false, so callers go on as if
// nothing were stored.
bool ImageListSession::restore(const kit::Value& snapshot) {
    auto restored = ImageListContents::fromSnapshot(snapshot);
    if (!restored) {
        model_->wallpaperSetAsideListDataForKey(id_);
        return false;
    }
    auto& [place, contents] = *restored;
    contents_ = std::move(contents);
    ++photoSet_;
    if (place.name) name_ = *place.name;
    // The id stays the one the snapshot was read under.
    kind_ = place.kind;
    pageIndex_ = place.pageIndex;
    updateTime_ = model_->getPicUpdateTimeByCateID(id_);
    // Passes false because coming back to a list that had ended is not reported as reaching its
    // end.
    if (place.ended)
        endList(false);
    else
        hideEnd();
    // The position comes from the user defaults under id_, not from place.offset.
    if (auto d = delegate()) d->ImageListSessionShowsRestoredList(storedPosition());
    return true;
}

// Keeps a list without an entry apart from one with a count of 0, as the first page treats the two
// differently.
int ImageListSession::getPicCountByCateID(const std::string& cateId) {
    const kit::Value counts = kit::UserDefaults::standard().objectForKey(kWallpaperCountsKey);
    const kit::Value& entry = kit::get(counts, cateId);
    return entry.is_null() ? NoStoredCount : kit::intValue(entry);
}

// Stored as text in the one object that holds the other lists' counts too, so it is merged in
// rather than written alone.
void ImageListSession::saveCount() {
    if (id_.empty()) return;
    auto& defaults = kit::UserDefaults::standard();
    kit::Value counts = defaults.objectForKey(kWallpaperCountsKey);
    if (!counts.is_object()) counts = kit::Value::object();
    counts[id_] = kit::format("%i", allWallpaperCount_);
    // Readers see it at once and the defaults write it off this thread right away, so a first page
    // never waits for the disk on the main thread.
    defaults.setObject(counts, kWallpaperCountsKey);
}

}  // namespace talvex
