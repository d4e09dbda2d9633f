#pragma once

#include "AppNames.h"
#include "ListKind.h"

#include <string>

namespace talvex {

// A list the wallpaper list is to show: its kind, its id (a category's, the daily list's, or the
// recommended word's a search came from) and its name (a category's as received, or the word).
struct ListChoice {
    ListKind kind = ListKind::Search;
    std::string id;
    std::string name;

    // The list of a category entry: the daily list under its own id, any other id a category.
    static ListChoice category(std::string id, std::string name) {
        const ListKind kind = id == kDailyListId ? ListKind::Daily : ListKind::Category;
        return {kind, std::move(id), std::move(name)};
    }
};

}  // namespace talvex
