#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace game {

struct InventoryItemData;

// A cell of the inventory's 5-wide grid: its key "row:col" and its data. Records order by the cell's place
// in reading order; two are equal when their keys match and they share the same data object.
struct SelectedItem {
    static constexpr int GRID_WIDTH = 5;

    std::string key;
    std::shared_ptr<InventoryItemData> itemData;

    SelectedItem(std::string cellKey, std::shared_ptr<InventoryItemData> data)
        : key(std::move(cellKey)), itemData(std::move(data)) {}

    // Row times 5 plus column; a key not of the form "row:col" has no place and gives -1.
    static int keyToIndex(std::string_view cellKey);
    int CompareTo(const SelectedItem& other) const;
    bool operator<(const SelectedItem& other) const { return CompareTo(other) < 0; }
    bool operator==(const SelectedItem& other) const { return key == other.key && itemData == other.itemData; }
};

} // namespace game
