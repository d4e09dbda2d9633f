#pragma once

#include <string>
#include <vector>

namespace talvex::demo {

// The words the demo content is made of: categories with their search tags, picture titles and
// description sentences, the daily list's day titles and the editors' search words.
struct CategoryText {
    std::string id;
    std::string name;
    bool escapedName = false;  // sent percent-escaped in GB 18030, as some categories arrive
    std::vector<std::string> tags;
    std::vector<std::string> titles;
    std::vector<std::string> sentences;
};

// Every category but the daily list, in menu order.
const std::vector<CategoryText>& categoryTexts();

inline constexpr const char* kDailyId = "200";
inline constexpr const char* kDailyName = "每日精选";

const std::vector<std::string>& daySubjects();
// Closing remarks added after a picture's sentence.
const std::vector<std::string>& descriptionEndings();
// The hot words and the recommended words; each is a tag of several pictures.
const std::vector<std::string>& hotWords();
const std::vector<std::string>& recommendedWords();

}  // namespace talvex::demo
