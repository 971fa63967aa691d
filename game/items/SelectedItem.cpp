/*
 * Turns grid cell keys into numbers and orders records by them.
 */
#include "items/SelectedItem.h"

#include "core/PaddedValue.h"

namespace game {

int SelectedItem::keyToIndex(std::string_view cellKey) {
    const size_t colon = cellKey.find(':');
    if (colon == std::string_view::npos) return -1;
    const std::optional<int> row = parseIntText(cellKey.substr(0, colon));
    const std::optional<int> column = parseIntText(cellKey.substr(colon + 1));
    if (!row || !column) return -1;
    // The key "2:3" gives 2 * 5 + 3 = 13.
    return *row * GRID_WIDTH + *column;
}

// Keys without a place give -1, so they tie with each other and sort before cell "0:0".
int SelectedItem::CompareTo(const SelectedItem& other) const {
    const int a = keyToIndex(key), b = keyToIndex(other.key);
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace game
