#pragma once

#include <compare>

namespace kit {

// A position in a table (section, row) or a grid (section, item); rows and items are the same number.
struct IndexPath {
    int section = 0;
    int row = 0;

    static constexpr IndexPath forRow(int row, int section) { return {section, row}; }
    static constexpr IndexPath forItem(int item, int section) { return {section, item}; }
    constexpr int item() const { return row; }

    constexpr auto operator<=>(const IndexPath&) const = default;
};

}  // namespace kit
