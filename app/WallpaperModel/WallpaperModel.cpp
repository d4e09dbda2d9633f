#include "WallpaperModel/WallpaperModel.h"

#include "AppNames.h"
#include "WallpaperModel/ClientQuery.h"

#include "kit/base/Format.h"
#include "kit/base/Gb18030.h"
#include "kit/base/Log.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/base/Text.h"
#include "kit/base/Version.h"
#include "kit/graphics/Image.h"
#include "kit/net/DownloadOperation.h"
#include "kit/net/HttpClient.h"
#include "kit/net/JsonOperation.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/OperationQueue.h"
#include "kit/runtime/ProcessState.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/KeyedArchive.h"
#include "kit/storage/PropertyList.h"
#include "kit/storage/StoredName.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace talvex {
namespace {

using Path = std::filesystem::path;

constexpr std::string_view kDefaultCateID = "0";
constexpr std::string_view kRecommandRequestFromLocal = "RecommandRequestfromLocal";

constexpr std::string_view kNowAppVersion = "nowAppVersion";
constexpr std::string_view kUpdateTimeByCate = "WallPaperUpdateTimeByCate";
constexpr std::string_view kCatalogUpdateTime = "WallPaperCatalogdataUpdateTime";
constexpr std::string_view kRecommondWordUpdateTime = "WallPaperSearchRecommonddataUpdateTime";

constexpr std::string_view kCatalogFile = "Catalog.dat";
constexpr std::string_view kRecommondWordFile = "SearchRecommondWord.dat";
constexpr std::string_view kDetailFile = "wallpaperDetailInfo.dat";
constexpr std::string_view kSnapshotFolder = "imageListData";
constexpr std::string_view kWelcomeFolder = "welcomePics";

// The category list and the recommended words are a few kilobytes; a larger copy is neither written
// nor read.
constexpr std::uint64_t kMaxListFileBytes = 4 << 20;

// What answers' values can be. A longer one is refused: kept, it could make a store unsavable.
constexpr std::size_t kMaxChangeTimeLength = 32;        // a change time is a short number
constexpr std::size_t kMaxDescriptionBytes = 16 << 10;  // a picture's description, a few lines
constexpr std::size_t kMaxIdLength = 128;               // an id, also naming a file

constexpr double kUpdateTimeTimeout = 4;
constexpr double kShortTimeout = 6;
constexpr double kPageTimeout = 8;
constexpr double kWelcomeDownloadTimeout = 24;
// The welcome picture is kept only above 10 whole kilobytes (an error page is smaller).
constexpr std::uint64_t kWelcomeMinimumKilobytes = 10;

kit::UserDefaults& defaults() {
    return kit::UserDefaults::standard();
}

std::string contentAddress(std::string_view path) {
    return kit::Settings::current().contentServer() + std::string(path);
}

// A value that cannot be escaped gives an address that never parses, so the request fails as a bad
// address.
std::string queryAddress(std::string_view start, std::initializer_list<ClientQuery::Field> fields,
                         std::string_view tail) {
    return ClientQuery::address(start, fields, tail).value_or("");
}

bool holds(const kit::Value& answer, std::string_view key) {
    return answer.is_object() && answer.contains(key);
}

bool isArrayOfDictionaries(const kit::Value& value) {
    return value.is_array() &&
           std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_object(); });
}

// A category list as the frame and the menu read it: "cate_info" an array of category dictionaries.
bool isCategoryList(const kit::Value& answer) {
    return isArrayOfDictionaries(kit::get(answer, "cate_info"));
}

// Recommended words as the search panel reads them: "hotsearch", and "recommend" a dictionary whose
// own "recommend", when there, is an array of row dictionaries.
bool isRecommendedWords(const kit::Value& answer) {
    const auto& recommend = kit::get(answer, "recommend");
    return holds(answer, "hotsearch") && recommend.is_object() &&
           (!recommend.contains("recommend") || isArrayOfDictionaries(kit::get(recommend, "recommend")));
}

// The change time ("date") of an answer; none when missing or longer than a change time can be.
std::optional<std::string> changeTimeOf(const kit::Value& answer) {
    auto date = kit::text(answer, "date");
    if (!date || date->size() <= kMaxChangeTimeLength) return date;
    kit::logWarning("WallpaperModel: refused a change time of " + std::to_string(date->size()) +
                    " characters");
    return std::nullopt;
}

// What one list page may bring. Real pages hold 30 pictures (a daily page a few days of about ten),
// ids of a few digits and addresses under 200 characters; these bounds leave ample room above that
// and keep a page, and the list's stored copy of it, to about a megabyte.
constexpr std::size_t kMaxPagePictures = 1000;   // items and day headers together
constexpr std::size_t kMaxAddressLength = 1024;  // an address, also a day's title

// What a list page's reading kept and left out.
struct PageTally {
    std::size_t pictures = 0;
    std::size_t leftOut = 0;
};

std::size_t textLength(const kit::Value& entry, std::string_view key) {
    return kit::text(entry, key).value_or("").size();
}

bool idFits(const kit::Value& entry, std::string_view key) {
    return textLength(entry, key) <= kMaxIdLength;
}

bool addressFits(const kit::Value& entry, std::string_view key) {
    return textLength(entry, key) <= kMaxAddressLength;
}

// Counts a picture when the page has room for it and it is within its bounds, else what was left out.
bool admit(bool fits, PageTally& tally) {
    fits = fits && tally.pictures < kMaxPagePictures;
    ++(fits ? tally.pictures : tally.leftOut);
    return fits;
}

// The items a page can show: objects (an item without "aa" has the empty id) whose id and thumbnail
// address ("root_site" + "ae") stay within their bounds, while the page has room.
kit::Value keptItems(const kit::Value& items, std::size_t rootSiteLength, PageTally& tally) {
    auto kept = kit::Value::array();
    for (const auto& item : items) {
        bool fits = item.is_object() && idFits(item, "aa") &&
                    rootSiteLength + textLength(item, "ae") <= kMaxAddressLength;
        if (admit(fits, tally)) kept.push_back(item);
    }
    return kept;
}

// A day group with its kept items; none when it is left out whole. A group without a day stays: the
// list skips it.
std::optional<kit::Value> keptDayGroup(const kit::Value& group, std::size_t rootSiteLength,
                                       PageTally& tally) {
    bool fits = group.is_object() && idFits(group, "id") && addressFits(group, "pic_url") &&
                addressFits(group, "layer_url") && addressFits(group, "subject");
    if (!admit(fits, tally)) return std::nullopt;
    kit::Value kept = group;
    const kit::Value& items = kit::get(group, "d_wallpaper");
    if (items.is_array()) kept["d_wallpaper"] = keptItems(items, rootSiteLength, tally);
    return kept;
}

// The banner a page brings, when its addresses and id stay within their bounds.
bool bannerWithinBounds(const kit::Value& page) {
    const kit::Value& banner = kit::get(page, "banner");
    if (banner.is_string()) return banner.get_ref<const std::string&>().size() <= kMaxAddressLength;
    const kit::Value& entry = kit::get(banner, 0);
    return idFits(entry, "banner_id") && addressFits(entry, "banner_pic") && addressFits(entry, "banner_txt");
}

// An answer with everything but its entries ("wallpaper"), which are read apart.
kit::Value withoutEntries(const kit::Value& answer) {
    auto rest = kit::Value::object();
    for (auto it = answer.begin(); it != answer.end(); ++it)
        if (it.key() != "wallpaper") rest[it.key()] = it.value();
    return rest;
}

void sayLeftOut(const PageTally& tally, std::string_view answer) {
    if (tally.leftOut == 0) return;
    kit::logWarning("WallpaperModel: left out what " + std::string(answer) +
                    " held that is no picture or lies beyond what a page may bring (" +
                    std::to_string(tally.leftOut) + " of its entries)");
}

// A page's "wallpaper" of the wrong form: no array, or entries of which none is an object.
bool isOfTheWrongForm(const kit::Value& entries) {
    return !entries.is_array() ||
           (!entries.empty() &&
            std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.is_object(); }));
}

// A list page as the list reads it, with what it cannot show or what lies beyond a page's bounds left
// out (said in one line). None for a page of the wrong form, which fails as a page that did not
// arrive and replaces nothing the list shows or has stored: an answer that is no object, a
// "wallpaper" that is no array, or one holding entries of which none is an object.
std::optional<kit::Value> usableListPage(const kit::Value& page) {
    if (!page.is_object()) return std::nullopt;
    const kit::Value* entries = page.contains("wallpaper") ? &kit::get(page, "wallpaper") : nullptr;
    if (entries && isOfTheWrongForm(*entries)) return std::nullopt;

    auto usable = withoutEntries(page);
    PageTally tally;
    if (!bannerWithinBounds(page)) {
        usable.erase("banner");
        ++tally.leftOut;
    }
    if (entries) {
        const std::size_t rootSiteLength = textLength(page, "root_site");
        if (kit::intOfText(kit::text(page, "list_type").value_or("")) == 1) {
            auto groups = kit::Value::array();
            for (const auto& entry : *entries)
                if (auto group = keptDayGroup(entry, rootSiteLength, tally))
                    groups.push_back(std::move(*group));
            usable["wallpaper"] = std::move(groups);
        } else {
            usable["wallpaper"] = keptItems(*entries, rootSiteLength, tally);
        }
    }
    sayLeftOut(tally, "a list page");
    return usable;
}

// A search answer as the list reads it: of its items (when it has an array of them), those a list page
// could show. The address prefix of its pictures stands at "root_site" inside "root_site".
kit::Value usableSearchAnswer(const kit::Value& answer) {
    const kit::Value& entries = kit::get(answer, "wallpaper");
    if (!entries.is_array()) return answer;
    auto usable = withoutEntries(answer);
    PageTally tally;
    usable["wallpaper"] = keptItems(entries, textLength(kit::get(answer, "root_site"), "root_site"), tally);
    sayLeftOut(tally, "a search answer");
    return usable;
}

// The change time of a change-time answer when it is newer than the one stored under storedKey. An
// empty answer, one holding "time" and one without "date" report no change.
std::optional<std::string> newerChangeTime(const std::optional<kit::Value>& answer,
                                           std::string_view storedKey) {
    if (!answer || holds(*answer, "time")) return std::nullopt;
    auto date = changeTimeOf(*answer);
    auto stored = defaults().stringForKey(storedKey).value_or("");
    if (date && kit::doubleOfText(*date) > kit::doubleOfText(stored)) return date;
    return std::nullopt;
}

// A JSON copy kept in the home; one that cannot be read or parsed is set aside.
std::optional<kit::Value> readStoredJson(const Path& path) {
    auto bytes = kit::AppHome::readStoredFile(path, kMaxListFileBytes);
    if (!bytes) return std::nullopt;
    auto value = kit::parseJson(*bytes);
    if (!value) kit::AppHome::setAside(path, "is not JSON");
    return value;
}

bool writeJsonFile(const kit::Value& answer, const Path& path) {
    auto text = kit::prettyJson(answer);
    if (text && text->size() > kMaxListFileBytes) {
        kit::logWarning("WallpaperModel: did not keep an answer of " + std::to_string(text->size()) +
                        " bytes in " + path.filename().string() + ": too large");
        return false;
    }
    return text && kit::AppHome::writeAtomically(path, *text);
}

// A key names one file directly in the snapshot folder, whatever it holds.
std::string snapshotFileName(std::string_view key) {
    std::string name;
    for (char c : key) {
        if (c == '/')
            name += "%2F";
        else if (c == '\0')
            name += "%00";
        else
            name += c;
    }
    return name + ".dat";
}

// Stored copies and snapshots are written off the main thread, one at a time in the order asked, so an
// older one never replaces a newer one.
kit::DispatchQueue& diskQueue() {
    static const auto queue = kit::Dispatch::makeSerial("talvex.storedCopies");
    return *queue;
}

// Writes answer to path on the disk queue. The change time goes with the file: stored under timeKey,
// and synchronised, only once the file is in place.
void storeCopy(kit::Value answer, Path path, std::string timeKey, std::string time) {
    diskQueue().async([answer = std::move(answer), path = std::move(path), timeKey = std::move(timeKey),
                       time = std::move(time)] {
        if (!writeJsonFile(answer, path)) return;
        defaults().setObject(kit::Value(time), timeKey);
        defaults().synchronize();
    });
}

// The picture-detail cache: one dictionary for the process, used on the main thread only.
std::optional<kit::Value>& photoDetaiInfoDic() {
    static std::optional<kit::Value> dictionary;
    [[maybe_unused]] static const bool forgets = kit::ProcessState::registerReset([] { dictionary.reset(); });
    return dictionary;
}

bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A picture id names the welcome picture's file: letters, digits, "_" and "-" only.
bool isSafeFileStem(std::string_view id) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    for (char c : id)
        if (!isAsciiAlnum(c) && c != '_' && c != '-') return false;
    return true;
}

// The extension of the last path component of pic: "." and 1 to 5 letters or digits, else none.
std::optional<std::string> safeExtension(std::string_view pic) {
    auto slash = pic.rfind('/');
    auto last = slash == std::string_view::npos ? pic : pic.substr(slash + 1);
    auto dot = last.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    auto extension = last.substr(dot + 1);
    if (extension.empty() || extension.size() > 5) return std::nullopt;
    for (char c : extension)
        if (!isAsciiAlnum(c)) return std::nullopt;
    return std::string(last.substr(dot));
}

// The version as the notice shows it: at most its first three parts.
std::string shownVersion(std::string_view version) {
    std::size_t end = 0;
    for (int part = 0; part < 3; ++part) {
        end = version.find('.', part == 0 ? 0 : end + 1);
        if (end == std::string_view::npos) return std::string(version);
    }
    return std::string(version.substr(0, end));
}

}  // namespace

void WallpaperModel::init() {
    // Computed once here, so threads asking for it together all read the same text.
    appDocumentDir_ = kit::AppHome::documents().string() + "/";
}

std::shared_ptr<WallpaperModelDelegrate> WallpaperModel::delegrate() const {
    std::lock_guard lock(mutex_);
    return delegrate_.lock();
}

void WallpaperModel::setDelegrate(std::weak_ptr<WallpaperModelDelegrate> delegrate) {
    std::lock_guard lock(mutex_);
    delegrate_ = std::move(delegrate);
}

void WallpaperModel::tell(const std::function<void(WallpaperModelDelegrate&)>& f) const {
    if (auto delegate = delegrate()) f(*delegate);
}

std::shared_ptr<kit::Operation> WallpaperModel::startJson(const std::string& address, double timeout,
                                                          JsonSuccess success, Failure failure,
                                                          kit::OperationQueue* queue) {
    // The servers label their JSON "text/html".
    kit::JsonOperation::addAcceptableContentType("text/html");
    kit::HttpRequest request(address);
    request.setTimeoutInterval(timeout);
    auto operation = std::make_shared<kit::JsonOperation>(
        std::move(request),
        [success = std::move(success)](const kit::HttpResponse&, const std::optional<kit::Value>& json) {
            success(json);
        },
        [failure = std::move(failure)](const std::optional<kit::HttpResponse>&, const kit::Error& error,
                                       const std::optional<kit::Value>&) { failure(error.code); });
    if (queue)
        queue->add(operation);
    else
        operation->start();
    return operation;
}

// ---- Update times and list pages

void WallpaperModel::wallpaperDataCheckUpdateTimeByCate(const std::string& cateId, bool autoUpdate) {
    auto address = queryAddress(contentAddress("date.php?"), {{"cate_id=", cateId}}, gethrvShort());
    auto self = shared_from_this();
    auto success = [self, cateId, autoUpdate](const std::optional<kit::Value>& answer) {
        auto stored = self->getPicUpdateTimeByCateID(cateId);
        std::optional<std::string> date = "";
        bool changed = false;
        if (answer && !holds(*answer, "time")) {
            date = changeTimeOf(*answer);
            changed = date && kit::doubleOfText(*date) > kit::doubleOfText(stored);
        }
        if (date == "" && stored.empty()) {
            date = "0";
            changed = true;
        }
        if (!changed) {
            self->tell([&](auto& d) { d.WallpaperModelUpdateWallpaperNoneed(date); });
            return;
        }
        self->tell([&](auto& d) { d.WallpaperModelUpdateWallpaperNeeded(*date); });
        if (autoUpdate) self->wallpaperDataByCate(cateId, 1, *date, 0);
    };
    auto failure = [self](int) { self->tell([](auto& d) { d.WallpaperModelUpdateWallpaperListError(); }); };

    if (auto previous = nextPageOperation_.lock()) previous->cancel();
    nextPageOperation_ = startJson(address, kUpdateTimeTimeout, success, failure);
}

void WallpaperModel::wallpaperDataByCate(const std::string& cateId, int page, const std::string& time,
                                         int direction) {
    auto address =
        queryAddress(contentAddress("wallpapers.php?"),
                     {{"cate_id=", cateId}, {"&p=", std::to_string(page)}, {"&t=", time}}, gethrvShort());
    auto self = shared_from_this();
    auto failed = [self, direction] {
        if (direction == 0)
            self->tell([](auto& d) { d.WallpaperModelUpdateWallpaperListError(); });
        else if (direction == 1)
            self->tell([](auto& d) { d.WallpaperModelGetWallpaperListError(); });
    };
    auto success = [self, cateId, time, direction, failed](const std::optional<kit::Value>& received) {
        auto answer = received ? usableListPage(*received) : std::nullopt;
        if (!answer) {
            if (received) kit::logWarning("WallpaperModel: refused a list page of the wrong form");
            failed();
        } else if (direction == 0) {
            // The time is kept only for a first page that someone received.
            auto delegate = self->delegrate();
            if (!delegate) return;
            self->savePicUpdateTimeByCateID(cateId, time);
            delegate->WallpaperModelUpdateWallpaperListComplete(*answer, time);
        } else if (direction == 1) {
            self->tell([&](auto& d) { d.WallpaperModelGetWallpaperListComplete(*answer); });
        }
    };

    if (auto previous = pagedataOperation_.lock()) previous->cancel();
    pagedataOperation_ = startJson(address, kPageTimeout, success, [failed](int) { failed(); });
}

std::string WallpaperModel::getPicUpdateTimeByCateID(const std::string& cateId) {
    return kit::text(defaults().objectForKey(kUpdateTimeByCate), cateId).value_or("");
}

void WallpaperModel::savePicUpdateTimeByCateID(const std::string& cateId, const std::string& time) {
    auto times = defaults().objectForKey(kUpdateTimeByCate);
    if (!times.is_object()) times = kit::Value::object();
    times[cateId] = time;
    // Readers see the time at once; the defaults write it to disk off this thread right away, so a
    // delivered page never waits for the disk on the main thread.
    defaults().setObject(times, kUpdateTimeByCate);
}

void WallpaperModel::cancelAll() {
    if (auto operation = nextPageOperation_.lock()) operation->cancel();
    if (auto operation = pagedataOperation_.lock()) operation->cancel();
}

// ---- Category list

void WallpaperModel::askChangeTime(std::string_view path, std::string_view storedKey,
                                   void (WallpaperModel::*fromServer)(const std::string&),
                                   void (WallpaperModel::*readStored)()) {
    auto self = shared_from_this();
    startJson(
        queryAddress(contentAddress(path), {}, gethrvShort()), kShortTimeout,
        [self, storedKey, fromServer, readStored](const std::optional<kit::Value>& answer) {
            if (auto date = newerChangeTime(answer, storedKey))
                (*self.*fromServer)(*date);
            else
                (*self.*readStored)();
        },
        [self, readStored](int) { (*self.*readStored)(); });
}

void WallpaperModel::wallpaperCatalogListData() {
    askChangeTime("cate_date_s.php?", kCatalogUpdateTime, &WallpaperModel::wallpaperCatalogListDataFromServer,
                  &WallpaperModel::readCatalogDataCached);
}

void WallpaperModel::wallpaperCatalogListDataFromServer(const std::string& time) {
    auto path = Path(myAppDocumentDir()) / kCatalogFile;
    auto self = shared_from_this();
    startJson(
        queryAddress(contentAddress("cates_s.php?"), {}, gethrvShort()), kShortTimeout,
        [self, path, time](const std::optional<kit::Value>& answer) {
            // An answer of another form is taken as a failed request: neither delivered nor stored.
            if (!answer || !isCategoryList(*answer)) {
                self->readCatalogDataCached();
                return;
            }
            auto delegate = self->delegrate();
            if (!delegate) return;
            auto defaultId =
                kit::text(kit::get(*answer, "default"), "default").value_or(std::string(kDefaultCateID));
            delegate->WallpaperModelGetCatalogListComplete(kit::get(*answer, "cate_info"), defaultId);
            storeCopy(*answer, path, std::string(kCatalogUpdateTime), time);
        },
        [self](int) { self->readCatalogDataCached(); });
}

void WallpaperModel::readCatalogDataCached() {
    // A stored copy that cannot be read, or holds no categories, counts as missing.
    auto path = Path(myAppDocumentDir()) / kCatalogFile;
    auto stored = readStoredJson(path);
    if (stored && !isCategoryList(*stored)) kit::AppHome::setAside(path, "is not a category list");
    if (!stored || !isCategoryList(*stored)) {
        readPresetCatalogData();
        return;
    }
    auto defaultId = kit::text(kit::get(*stored, "default"), "default").value_or("");
    if (defaultId.empty()) defaultId = kDefaultCateID;
    tell([&](auto& d) { d.WallpaperModelGetCatalogListComplete(kit::get(*stored, "cate_info"), defaultId); });
}

void WallpaperModel::readPresetCatalogData() {
    auto path = kit::Bundle::main().pathForResource("Catalog", "dat");
    auto bytes = path ? kit::AppHome::readFile(*path, kMaxListFileBytes) : std::nullopt;
    auto preset = bytes ? kit::parseJson(*bytes) : std::nullopt;
    if (!preset) return;
    auto defaultId = kit::text(kit::get(*preset, "default"), "default").value_or(std::string(kDefaultCateID));
    tell([&](auto& d) { d.WallpaperModelGetCatalogListComplete(kit::get(*preset, "cate_info"), defaultId); });
}

// ---- Recommended words

void WallpaperModel::wallpaperSearchRecommmondWordListData() {
    askChangeTime("hotsearch_date.php?", kRecommondWordUpdateTime,
                  &WallpaperModel::wallpaperSearchRecommmondWordListDataFromServer,
                  &WallpaperModel::readSearchRecommmondWordListData);
}

void WallpaperModel::wallpaperSearchRecommmondWordListDataFromServer(const std::string& time) {
    auto path = Path(myAppDocumentDir()) / kRecommondWordFile;
    auto self = shared_from_this();
    // After the stored copy was found missing, a failure ends the chain instead of reading it again.
    auto fallBack = [self, time] {
        if (time == kRecommandRequestFromLocal)
            self->tell([](auto& d) { d.WallpaperModelGetSearchRecommondWordError(); });
        else
            self->readSearchRecommmondWordListData();
    };
    startJson(
        queryAddress(contentAddress("hotsearch.php?"), {}, gethrvShort()), kShortTimeout,
        [self, path, time, fallBack](const std::optional<kit::Value>& answer) {
            // An answer of another form is taken as a failed request: neither delivered nor stored.
            if (!answer || !isRecommendedWords(*answer)) {
                fallBack();
                return;
            }
            auto delegate = self->delegrate();
            if (!delegate) return;
            delegate->WallpaperModelGetSearchRecommondWordComplete(*answer);
            storeCopy(*answer, path, std::string(kRecommondWordUpdateTime), time);
        },
        [fallBack](int) { fallBack(); });
}

void WallpaperModel::readSearchRecommmondWordListData() {
    // A stored copy that cannot be read, or is not of the words' form, counts as missing: ask the server
    // once more.
    auto path = Path(myAppDocumentDir()) / kRecommondWordFile;
    auto stored = readStoredJson(path);
    if (stored && !isRecommendedWords(*stored))
        kit::AppHome::setAside(path, "is not a list of recommended words");
    if (!stored || !isRecommendedWords(*stored)) {
        wallpaperSearchRecommmondWordListDataFromServer(std::string(kRecommandRequestFromLocal));
        return;
    }
    tell([&](auto& d) { d.WallpaperModelGetSearchRecommondWordComplete(*stored); });
}

// ---- Keyword search and list snapshots

void WallpaperModel::wallpaperSearchWord(const std::string& word) {
    // The fixed parts are escaped as a whole address, the word as one query component.
    auto base = kit::Gb18030::escapeAddress(kit::Settings::current().searchServer() + "iosquery?word=");
    auto tail = kit::Gb18030::escapeAddress(gethrvShort());
    std::string address;
    if (base && tail) address = queryAddress(*base, {{"", word}}, *tail);
    auto self = shared_from_this();
    startJson(
        address, kShortTimeout,
        [self](const std::optional<kit::Value>& answer) {
            if (answer)
                self->tell(
                    [&](auto& d) { d.WallpaperModelGetSearchWordComplete(usableSearchAnswer(*answer)); });
            else
                self->tell([](auto& d) { d.WallpaperModelGetSearchWordError(); });
        },
        [self](int) { self->tell([](auto& d) { d.WallpaperModelGetSearchWordError(); }); });
}

void WallpaperModel::wallpaperWriteListData(const kit::Value& snapshot, const std::string& key) {
    auto folder = Path(myAppDocumentDir()) / kSnapshotFolder;
    auto path = folder / snapshotFileName(key);
    diskQueue().async([snapshot, folder, path] {
        if (!kit::AppHome::isDirectory(folder)) kit::AppHome::makeDirectories(folder);
        // The earlier snapshot, if any, stays.
        if (auto written = kit::KeyedArchive::archiveToFile(snapshot, path); !written)
            kit::logWarning("WallpaperModel: could not save a list: " + written.error().description);
    });
}

std::optional<kit::Value> WallpaperModel::wallpaperReadListDataForKey(const std::string& key) {
    auto stored = kit::KeyedArchive::unarchiveFromFile(Path(myAppDocumentDir()) / kSnapshotFolder /
                                                       snapshotFileName(key));
    if (!stored || stored->is_object()) return stored;
    wallpaperSetAsideListDataForKey(key);
    return std::nullopt;
}

void WallpaperModel::wallpaperSetAsideListDataForKey(const std::string& key) {
    kit::AppHome::setAside(Path(myAppDocumentDir()) / kSnapshotFolder / snapshotFileName(key),
                           "is not a list snapshot");
}

void WallpaperModel::wallpaperClearListData() {
    defaults().removeObjectForKey(kListPositionsKey);
    auto version =
        kit::stringValue(kit::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"));
    if (defaults().stringForKey(kNowAppVersion) == version) return;
    defaults().removeObjectForKey(kUpdateTimeByCate);
    defaults().removeObjectForKey(kWallpaperCountsKey);
    kit::AppHome::removeAll(Path(myAppDocumentDir()) / kSnapshotFolder);
    defaults().setObject(kit::Value(version), kNowAppVersion);
}

// ---- Client query tail

// ---- Picture-detail cache

void WallpaperModel::wallpaperGetPicInfo(const std::string& picId, const std::string& detid,
                                         const std::string& detid1) {
    auto& dictionary = photoDetaiInfoDic();
    if (!dictionary) readPhotoDetaiInfoCached();
    if (!dictionary) dictionary = kit::Value::object();

    // Whatever answers this call, a late answer for the previous picture must not land on this one.
    wallpaperCancelPicInfo();

    auto content = kit::text(kit::get(*dictionary, picId), "content");
    if (content && delegrate()) {
        tell([&](auto& d) { d.wallpaperModelGetPicInforComplete(*content); });
        return;
    }
    auto previous = kit::text(kit::get(*dictionary, detid), "id").value_or("");
    auto next = kit::text(kit::get(*dictionary, detid1), "id").value_or("");
    if (!picInfoOperationQueue_) picInfoOperationQueue_ = std::make_shared<kit::OperationQueue>();

    auto address = queryAddress(contentAddress("get_detail_iphone.php?id="),
                                {{"", picId}, {"&detid=", previous}, {"&detid1=", next}}, gethrvShort());
    auto self = shared_from_this();
    auto generation = picInfoGeneration_;
    startJson(
        address, kPageTimeout,
        [self, generation, picId](const std::optional<kit::Value>& answer) {
            if (generation != self->picInfoGeneration_) return;
            if (!answer || !answer->is_object()) {
                self->tell([](auto& d) { d.wallpaperModelGetPicInforError(); });
                return;
            }
            auto text = kit::text(*answer, "1").value_or("");
            auto detailId = kit::text(*answer, "detid").value_or("");
            if (text.size() > kMaxDescriptionBytes || detailId.size() > kMaxIdLength) {
                kit::logWarning(
                    "WallpaperModel: refused a picture detail holding a value longer than it can be");
                self->tell([](auto& d) { d.wallpaperModelGetPicInforError(); });
                return;
            }
            kit::Value entry{{"id", detailId}, {"content", text}};
            // An entry the archive cannot hold (a NUL character) would make every later save fail.
            if (kit::PropertyList::canRepresent(kit::Value{{picId, entry}})) {
                (*photoDetaiInfoDic())[picId] = std::move(entry);
                self->savePhotoDetaiInfo();
            }
            self->tell([&](auto& d) { d.wallpaperModelGetPicInforComplete(text); });
        },
        [self, generation](int code) {
            if (generation != self->picInfoGeneration_ || code == kit::ErrorCode::kCancelled) return;
            self->tell([](auto& d) { d.wallpaperModelGetPicInforError(); });
        },
        picInfoOperationQueue_.get());
}

void WallpaperModel::wallpaperCancelPicInfo() {
    ++picInfoGeneration_;
    if (picInfoOperationQueue_) picInfoOperationQueue_->cancelAllOperations();
}

void WallpaperModel::readPhotoDetaiInfoCached() {
    // A file that cannot be read back as the cache counts as missing.
    auto path = Path(myAppDocumentDir()) / kDetailFile;
    auto stored = kit::KeyedArchive::unarchiveFromFile(path);
    if (stored && !stored->is_object())
        kit::AppHome::setAside(path, "is not a dictionary of picture details");
    if (stored && stored->is_object()) photoDetaiInfoDic() = std::move(stored);
}

void WallpaperModel::savePhotoDetaiInfo() {
    const auto& dictionary = photoDetaiInfoDic();
    auto path = Path(myAppDocumentDir()) / kDetailFile;
    if (dictionary && !kit::KeyedArchive::archiveToFile(*dictionary, path))
        kit::logWarning("could not save the picture details to " + path.string());
}

void WallpaperModel::clearPhotoDetaiInfo() {
    kit::AppHome::removeAll(Path(myAppDocumentDir()) / kDetailFile);
}

void WallpaperModel::forgetPhotoDetaiInfoForTesting() {
    photoDetaiInfoDic().reset();
}

// ---- Welcome picture, version notice, push token

void WallpaperModel::wallpaperDownloadWelcomePicture() {
    auto self = shared_from_this();
    startJson(
        queryAddress(contentAddress("welcome.php?"), {}, gethrvShort()), kShortTimeout,
        [self](const std::optional<kit::Value>& answer) {
            if (answer) self->downloadWelcomePicture(*answer);
        },
        [](int) {});
}

void WallpaperModel::downloadWelcomePicture(const kit::Value& answer) {
    auto stored = defaults().objectForKey(kWelcomePictureKey);
    auto storedTime = kit::text(stored, "time").value_or("");
    auto date = changeTimeOf(answer);
    if (!date || kit::doubleOfText(*date) <= kit::doubleOfText(storedTime)) return;

    auto root = kit::text(answer, "root_site").value_or("");
    const auto& wallpaper = kit::get(answer, "wallpaper");
    if (!wallpaper.is_object()) return;
    const auto& first = kit::get(kit::get(kit::get(wallpaper, "1"), "wallpaper"), 0);
    auto pic = kit::text(first, "pic").value_or("");
    auto id = kit::text(first, "id").value_or("");
    // The server's id and path name a file here: only a plain name with a short extension will do.
    auto extension = safeExtension(pic);
    if (!isSafeFileStem(id) || !extension) return;
    auto name = id + *extension;

    auto folder = Path(myAppDocumentDir()) / kWelcomeFolder;
    if (!kit::AppHome::isDirectory(folder)) kit::AppHome::makeDirectories(folder);
    auto storedName = kit::text(stored, "name");
    if (storedName == name) return;

    kit::HttpRequest request(root + pic);
    request.setTimeoutInterval(kWelcomeDownloadTimeout);
    auto path = folder / name;
    auto time = kit::get(answer, "date");
    auto operation = std::make_shared<kit::DownloadOperation>(
        std::move(request), path,
        [path, folder, name, storedName, time](int statusCode, std::int64_t,
                                               const std::optional<kit::Error>& error) {
            auto size = kit::AppHome::fileSize(path);
            // Only a whole picture above the size rule, and no larger than the cover reads, replaces the
            // cover; an error page never does. Its record goes first: when the settings cannot hold it (a
            // time of a form they refuse), the earlier picture stays, still recorded.
            bool whole = !error && statusCode >= 200 && statusCode <= 299 && size &&
                         *size / 1024 > kWelcomeMinimumKilobytes && *size <= kit::Image::kMaxFileBytes;
            if (!whole ||
                !defaults().setObject(kit::Value{{"time", time}, {"name", name}}, kWelcomePictureKey)) {
                kit::AppHome::removeAll(path);
                return;
            }
            if (storedName && kit::StoredName::staysInFolder(*storedName) && *storedName != name)
                kit::AppHome::removeAll(folder / *storedName);
        });
    operation->start();
}

void WallpaperModel::wallpaperCheckVersion() {
    auto self = shared_from_this();
    startJson(
        queryAddress(contentAddress("ini/version.php?"), {}, gethrvShort()), kShortTimeout,
        [self](const std::optional<kit::Value>& answer) {
            if (!answer || !answer->is_object()) return;
            auto local = kit::stringValue(kit::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion"));
            auto remote = kit::text(*answer, "version").value_or("");
            if (auto url = kit::text(*answer, "url")) self->appurl_ = *url;
            if (kit::compareVersions(remote, local) <= 0 || self->appurl_.empty()) return;
            auto alert = kit::make<kit::AlertView>(
                "", "发现新的版本" + kit::format("(%@),是否进行更新?", shownVersion(remote)), self, "取消",
                std::vector<std::string>{"更新"});
            alert->setTag(0);
            alert->show();
        },
        [](int) {});
}

void WallpaperModel::clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) {
    if (alertView.tag() == 0 && buttonIndex == 1) kit::Application::shared().openURL(appurl_);
}

void WallpaperModel::saveToken(std::string_view deviceToken) {
    kit::HttpClient client(kit::Settings::current().contentServer());
    auto request =
        client.requestWithMethod("POST", queryAddress(contentAddress("collect.php?"), {}, gethrvShort()),
                                 {{"t", kit::lowerHex(deviceToken)}});
    client.operationWithRequest(std::move(request), nullptr, nullptr)->start();
}

bool WallpaperModel::wallpaperSendFeedback(const std::string& reason, const std::string& contact,
                                           const std::string& tail) {
    const std::string server = kit::Settings::current().pingServer();
    auto address =
        ClientQuery::address(server + "feedback.gif?", {{"reason=", reason}, {"&message=", contact}}, tail);
    if (!address) return false;
    // The delegate is held until the answer: its outcome still shows after its screen has closed.
    auto delegate = delegrate();
    kit::HttpClient(server).getPath(
        *address, {},
        [delegate](const kit::HttpResponse&, const std::string&) {
            if (delegate) delegate->WallpaperModelSendFeedbackComplete();
        },
        [delegate](const std::optional<kit::HttpResponse>&, const kit::Error&) {
            if (delegate) delegate->WallpaperModelSendFeedbackError();
        });
    return true;
}

}  // namespace talvex
