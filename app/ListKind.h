#pragma once

namespace talvex {

// Which list the wallpaper list shows: a search result, the daily list (one grid section per day) or
// a category's list. The values are those a list snapshot stores as its "myListType".
enum class ListKind { Search = 0, Daily = 1, Category = 2 };

}  // namespace talvex
