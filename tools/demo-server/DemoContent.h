#pragma once

#include "kit/base/Value.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace talvex::demo {

struct Picture {
    int id = 0;
    std::string cateId;
    std::string title;
    std::vector<std::string> tags;
    std::string description;
    std::uint64_t look = 0;  // chooses colours and shapes of its drawing
};

// One day group of the daily list.
struct Day {
    std::int64_t time = 0;  // noon of the day (UTC), so every time zone shows the same date
    std::string subject;
    int headerId = 0;
    std::vector<int> items;  // newest first
};

struct Publication {
    std::string cateId;
    int added = 0;
    std::string date;
    std::string count;
};

// The content of the demo servers: categories, the daily list, pictures with their descriptions and
// tags, and the answers built from them in the servers' formats (every value text). Generated from a
// seed; publishing adds pictures while the server runs. Safe from any thread.
class DemoContent {
  public:
    static constexpr int kPageSize = 30;
    static constexpr int kDaysPerPage = 3;

    DemoContent(std::uint64_t seed, std::int64_t now);

    // root: the address prefix of every picture path, "http://127.0.0.1:PORT/".
    kit::Value categoryList() const;
    kit::Value catalogChangeTime() const;
    kit::Value categoryChangeTime(const std::string& cateId) const;
    kit::Value page(const std::string& cateId, int page, const std::string& root) const;
    kit::Value hotWordsChangeTime() const;
    kit::Value hotWords(const std::string& root) const;
    kit::Value detail(const std::string& id) const;
    kit::Value search(const std::string& word, const std::string& root) const;
    // The welcome picture for a screen of that many pixels' height: 960 (3.5-inch) or any other (4-inch).
    kit::Value welcome(const std::string& root, int screenPixelHeight) const;
    kit::Value version(const std::string& updateUrl) const;

    std::optional<Picture> picture(int id) const;
    std::optional<Day> dayOfHeader(int headerId) const;
    // The category's name as people read it (escapes removed).
    std::optional<std::string> categoryName(const std::string& cateId) const;
    int welcomeId() const { return kWelcomeId; }

    // Adds n pictures at the top of a category (the newest day of the daily list) and moves its
    // change time; none for an unknown category or n outside 1...500.
    std::optional<Publication> publish(const std::string& cateId, int n, std::int64_t now);
    void setVersion(std::string version);

  private:
    static constexpr int kWelcomeId = 9001;

    struct Category {
        std::string id;
        std::string name;
        std::string sentName;
        std::vector<int> pictures;  // newest first; the daily list keeps its pictures in days_
        std::int64_t date = 0;
        int bannerId = 0;
        int made = 0;  // pictures made so far, to hand out the tags in turn
    };

    int makePicture(const std::string& cateId, std::size_t textIndex, int serial);
    const Category* findCategory(const std::string& cateId) const;
    Category* findCategory(const std::string& cateId);
    kit::Value item(int id) const;
    kit::Value categoryPage(const Category& category, int page, const std::string& root) const;
    kit::Value dailyPage(int page, const std::string& root) const;
    int dailyCount() const;

    mutable std::mutex mutex_;
    std::uint64_t seed_;
    int nextId_ = 10001;
    std::map<int, Picture> pictures_;
    std::vector<Category> categories_;  // the daily list first
    std::vector<Day> days_;             // newest first
    std::string version_ = "1.0.0";
};

}  // namespace talvex::demo
