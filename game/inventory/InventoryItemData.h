#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class VorlikItem;

enum class InventoryItemType : std::int32_t { None = 1, NormalItem = 2, Folder = 3 };

// The content of one inventory cell: an item, or a folder of items. One object per cell, shared by the order
// list, the cell view that shows it and the selection.
struct InventoryItemData {
    InventoryItemType type = InventoryItemType::None;
    engine::Ref<VorlikItem> item;
    std::string folderName;
    // Folder order; an entry reads as none once its item is gone (the document named an item no longer owned).
    std::vector<engine::Ref<VorlikItem>> folderItems;
    bool displaying = false;    // a grid slot shows the cell
    bool itemSelected = false;  // the cell belongs to the selection

    InventoryItemData() = default;
    explicit InventoryItemData(VorlikItem* one) : type(InventoryItemType::NormalItem), item(one) {}
    InventoryItemData(std::vector<engine::Ref<VorlikItem>> items, std::string name)
        : type(InventoryItemType::Folder), folderName(std::move(name)), folderItems(std::move(items)) {}
};

} // namespace game
