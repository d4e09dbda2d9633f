/*
 * Builds a picture catalogue from a seed at construction, keeps it in memory and turns parts of it
 * into JSON answers. makePicture stores each picture in pictures_ under a running id, while
 * categories and days hold only ids. Public methods that use changeable state lock mutex_ or go
 * through picture(), which does. The private helpers take no lock and rely on their caller, since
 * a std::mutex must not be locked twice by one thread.
 */
#include "DemoContent.h"

#include "CatalogText.h"
#include "PictureArt.h"
#include "SeedHash.h"
#include "kit/base/Gb18030.h"
#include "kit/base/Text.h"

#include <algorithm>
#include <cctype>

namespace talvex::demo {

namespace {

constexpr int kDays = 14;
constexpr int kSearchLimit = 60;
constexpr std::int64_t kDay = 86400;
// Change times of the category list and of the recommended words; they never change while we run.
constexpr const char* kCatalogDate = "1765432100";
constexpr const char* kHotWordsDate = "1765432200";
constexpr const char* kWelcomeDate = "1765432300";

std::string text(std::int64_t number) {
    return std::to_string(number);
}

// Text that cannot be escaped in GB 18030 is passed on as it is.
std::string escaped(const std::string& utf8) {
    return kit::Gb18030::escapeComponent(utf8).value_or(utf8);
}

// The word must already be in lower case, because only titles and tags are lowered here; search()
// sees to that. Descriptions are not searched.
bool matches(const Picture& picture, const std::string& word) {
    auto holds = [&](const std::string& s) { return kit::asciiLowercase(s).find(word) != std::string::npos; };
    return holds(picture.title) || std::any_of(picture.tags.begin(), picture.tags.end(), holds);
}

}  // namespace

// The order of the steps shapes the result: ids are handed out in sequence and each picture's look
// and texts are hashed from its id, so another order gives other pictures for the same seed. With
// now = 100000, todayStart is 86400, the last UTC midnight.
DemoContent::DemoContent(std::uint64_t seed, std::int64_t now) : seed_(seed) {
    const auto& texts = categoryTexts();
    const std::int64_t todayStart = now - now % kDay;

    categories_.push_back({kDailyId, kDailyName, kDailyName, {}, todayStart - 3600, 0, 0});
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& t = texts[i];
        Category category{t.id,
                          t.name,
                          t.escapedName ? escaped(t.name) : t.name,
                          {},
                          todayStart - 3600 * std::int64_t(i + 2),
                          0,
                          0};
        const int count = hashedBetween(seedHash(seed_, 0xCA7E, i), 40, 130);
        categories_.push_back(std::move(category));
        for (int k = 0; k < count; ++k) {
            Category& c = categories_.back();
            // Serials count up from 0, so made ends equal to count and publish() carries on the
            // turn through the tags from there.
            c.pictures.push_back(makePicture(c.id, i, c.made++));
        }
        Category& c = categories_.back();
        std::reverse(c.pictures.begin(), c.pictures.end());  // newest first, as publishing keeps it
        c.bannerId = c.pictures[seedHash(seed_, 0xBA77, i) % c.pictures.size()];
    }

    // k = 0 is the day of now, so days_ starts with the newest day. The header picture is made
    // apart from items and is not part of the daily count.
    for (int k = 0; k < kDays; ++k) {
        Day day;
        day.time = todayStart - k * kDay + kDay / 2;
        day.subject = daySubjects()[(k + seed_) % daySubjects().size()];
        const auto hash = seedHash(seed_, 0xDA1, k);
        day.headerId = makePicture(kDailyId, hash % texts.size(), k);
        const int count = hashedBetween(hash >> 8, 6, 12);
        for (int j = 0; j < count; ++j) {
            day.items.push_back(makePicture(kDailyId, (hash >> 16) % texts.size() + j, j + k));
        }
        days_.push_back(std::move(day));
    }
}

// Adds one picture and returns its id. textIndex may run past the last category, as it can for the
// daily list, and wraps round. Differently shifted parts of one hash choose title, sentence,
// ending and the random tag. Of five tags, serial 7 takes tags[2] as its turn.
int DemoContent::makePicture(const std::string& cateId, std::size_t textIndex, int serial) {
    const auto& t = categoryTexts()[textIndex % categoryTexts().size()];
    Picture p;
    p.id = nextId_++;
    p.cateId = cateId;
    p.look = seedHash(seed_, p.id, 1);
    const auto h = seedHash(seed_, p.id, 2);
    p.title = t.titles[h % t.titles.size()];
    // The category's own word, one tag in turn (so every tag has pictures) and one at random.
    for (const auto& tag : {t.tags[0], t.tags[serial % t.tags.size()], t.tags[(h >> 20) % t.tags.size()]}) {
        // The three picks can coincide, as with serial 0, whose turn is tags[0] again. Repeats are
        // dropped, so a picture has one to three tags.
        if (std::find(p.tags.begin(), p.tags.end(), tag) == p.tags.end()) p.tags.push_back(tag);
    }
    p.description = "「" + p.title + "」" + t.sentences[(h >> 8) % t.sentences.size()] +
                    descriptionEndings()[(h >> 12) % descriptionEndings().size()];
    pictures_.emplace(p.id, std::move(p));
    // p has been moved from by now, so the id is taken from the counter.
    return nextId_ - 1;
}

const DemoContent::Category* DemoContent::findCategory(const std::string& cateId) const {
    auto it = std::find_if(categories_.begin(), categories_.end(), [&](auto& c) { return c.id == cateId; });
    return it == categories_.end() ? nullptr : &*it;
}

DemoContent::Category* DemoContent::findCategory(const std::string& cateId) {
    // as_const selects the const overload; without it this method would call itself. Casting the
    // const away is allowed because the object is not const here.
    return const_cast<Category*>(std::as_const(*this).findCategory(cateId));
}

kit::Value DemoContent::categoryList() const {
    std::lock_guard lock(mutex_);
    kit::Value info = kit::Value::array();
    for (const auto& c : categories_) info.push_back({{"cate_id", c.id}, {"cate_name", c.sentName}});
    return {{"cate_info", info}, {"default", {{"default", kDailyId}}}};
}

kit::Value DemoContent::catalogChangeTime() const {
    return {{"date", kCatalogDate}};
}

kit::Value DemoContent::categoryChangeTime(const std::string& cateId) const {
    std::lock_guard lock(mutex_);
    const Category* c = findCategory(cateId);
    return {{"date", c ? text(c->date) : "0"}};
}

kit::Value DemoContent::item(int id) const {
    return {{"ae", "thumb/" + text(id) + ".jpg"}, {"aa", text(id)}};
}

kit::Value DemoContent::page(const std::string& cateId, int page, const std::string& root) const {
    std::lock_guard lock(mutex_);
    const Category* c = findCategory(cateId);
    // Pages count from 1. Page 0 would give -1 as its factor, a huge index once converted to
    // std::size_t.
    if (!c || page < 1) return {{"fail", "1"}, {"end", "1"}};
    return cateId == kDailyId ? dailyPage(page, root) : categoryPage(*c, page, root);
}

// With 45 pictures, page 2 starts at index 30, holds 15 and reports "end" 1, as 60 is not below
// 45. A page past the last gives an empty array, also with "end" 1.
kit::Value DemoContent::categoryPage(const Category& c, int page, const std::string& root) const {
    const std::size_t first = std::size_t(page - 1) * kPageSize;
    kit::Value items = kit::Value::array();
    for (std::size_t i = first; i < c.pictures.size() && i < first + kPageSize; ++i) {
        items.push_back(item(c.pictures[i]));
    }
    const std::string banner = text(c.bannerId);
    kit::Value banners = kit::Value::array();
    banners.push_back({{"banner_pic", root + "banner/" + banner + ".jpg"},
                       {"banner_id", banner},
                       {"banner_txt", root + "caption/" + banner + ".png"}});
    return {{"list_type", "0"},
            {"banner", banners},
            {"root_site", root},
            {"wallpaper", items},
            {"count", text(c.pictures.size())},
            {"end", first + kPageSize < c.pictures.size() ? "0" : "1"}};
}

// Pages are measured in days but "count" in pictures. The 14 days fill five pages: page 5 starts
// at index 12 and holds two days.
kit::Value DemoContent::dailyPage(int page, const std::string& root) const {
    const std::size_t first = std::size_t(page - 1) * kDaysPerPage;
    kit::Value groups = kit::Value::array();
    for (std::size_t i = first; i < days_.size() && i < first + kDaysPerPage; ++i) {
        const Day& day = days_[i];
        kit::Value items = kit::Value::array();
        for (int id : day.items) items.push_back(item(id));
        const std::string header = text(day.headerId);
        groups.push_back({{"d", text(day.time)},
                          {"subject", escaped(day.subject)},
                          {"pic_url", root + "day/" + header + ".jpg"},
                          {"id", header},
                          {"layer_url", root + "layer.php?id=" + header},
                          {"d_wallpaper", items}});
    }
    return {{"list_type", "1"},
            {"banner", root + "ad/pravik.jpg"},
            {"root_site", root},
            {"wallpaper", groups},
            {"count", text(dailyCount())},
            {"end", first + kDaysPerPage < days_.size() ? "0" : "1"}};
}

int DemoContent::dailyCount() const {
    int count = 0;
    for (const auto& day : days_) count += int(day.items.size());
    return count;
}

kit::Value DemoContent::hotWordsChangeTime() const {
    return {{"date", kHotWordsDate}};
}

kit::Value DemoContent::hotWords(const std::string& root) const {
    kit::Value rows = kit::Value::array();
    const auto& words = recommendedWords();
    for (std::size_t i = 0; i < words.size(); ++i) {
        rows.push_back(
            {{"pic", "recommend/" + text(i + 1) + ".jpg"}, {"name", words[i]}, {"id", text(i + 1)}});
    }
    return {{"hotsearch", demo::hotWords()}, {"recommend", {{"recommend", rows}}}, {"root_site", root}};
}

kit::Value DemoContent::detail(const std::string& id) const {
    const auto p = picture(kit::intOfText(id));
    // Comparing the number's text with the input accepts only its plain spelling: "010001" is not
    // "10001".
    if (!p || text(p->id) != id) return {{"1", ""}, {"detid", ""}};
    return {{"1", p->description}, {"detid", text(100000 + p->id)}};
}

kit::Value DemoContent::search(const std::string& word, const std::string& root) const {
    const std::string wanted = kit::asciiLowercase(kit::trimWhitespaceAndNewlines(word));
    kit::Value items = kit::Value::array();
    std::lock_guard lock(mutex_);
    // An empty word has to be kept out, because find("") succeeds in every title. Ids only rise,
    // so walking the map backwards lists the most recently made pictures first, up to 60.
    if (!wanted.empty()) {
        for (auto it = pictures_.rbegin(); it != pictures_.rend() && items.size() < kSearchLimit; ++it) {
            if (matches(it->second, wanted)) items.push_back(item(it->first));
        }
    }
    return {{"wallpaper", items}, {"root_site", {{"root_site", root}}}};
}

kit::Value DemoContent::welcome(const std::string& root, int screenPixelHeight) const {
    const std::string id = text(kWelcomeId);
    const std::string folder = screenPixelHeight == kShortScreenHeight ? "welcome/960/" : "welcome/";
    kit::Value entries = kit::Value::array();
    entries.push_back({{"pic", folder + id + ".jpg"}, {"id", id}});
    return {{"date", kWelcomeDate}, {"root_site", root}, {"wallpaper", {{"1", {{"wallpaper", entries}}}}}};
}

kit::Value DemoContent::version(const std::string& updateUrl) const {
    std::lock_guard lock(mutex_);
    return {{"version", version_}, {"url", updateUrl}};
}

void DemoContent::setVersion(std::string version) {
    std::lock_guard lock(mutex_);
    version_ = std::move(version);
}

std::optional<Picture> DemoContent::picture(int id) const {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(id);
    if (it == pictures_.end()) return std::nullopt;
    return it->second;
}

std::optional<Day> DemoContent::dayOfHeader(int headerId) const {
    std::lock_guard lock(mutex_);
    for (const auto& day : days_) {
        if (day.headerId == headerId) return day;
    }
    return std::nullopt;
}

std::optional<std::string> DemoContent::categoryName(const std::string& cateId) const {
    std::lock_guard lock(mutex_);
    const Category* c = findCategory(cateId);
    if (!c) return std::nullopt;
    return c->name;
}

std::optional<Publication> DemoContent::publish(const std::string& cateId, int n, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Category* c = findCategory(cateId);
    // Everything is checked before the first change, so a refused call leaves the content as it
    // was.
    if (!c || n < 1 || n > 500) return std::nullopt;
    const auto& texts = categoryTexts();
    std::size_t textIndex = 0;
    if (cateId != kDailyId) {
        // Categories other than the daily list are built from categoryTexts(), so this finds an
        // entry.
        auto it = std::find_if(texts.begin(), texts.end(), [&](auto& t) { return t.id == cateId; });
        textIndex = std::size_t(it - texts.begin());
    }
    for (int k = 0; k < n; ++k) {
        const int serial = c->made++;
        // A daily picture has no category text of its own, so the id it is about to get is hashed
        // to choose one. This must happen before makePicture advances nextId_.
        const std::size_t index = cateId == kDailyId ? seedHash(seed_, nextId_, 3) % texts.size() : textIndex;
        const int id = makePicture(cateId, index, serial);
        auto& list = cateId == kDailyId ? days_.front().items : c->pictures;
        // Inserting at the front keeps the list newest first and pushes the rest along: after one
        // new picture, the last of a full page 1 becomes the first of page 2.
        list.insert(list.begin(), id);
    }
    // The change time must grow even when two calls fall in the same second: with date 100 and now
    // 100 it becomes 101.
    c->date = std::max(now, c->date + 1);
    const int count = cateId == kDailyId ? dailyCount() : int(c->pictures.size());
    return Publication{cateId, n, text(c->date), text(count)};
}

}  // namespace talvex::demo
