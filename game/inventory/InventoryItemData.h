#pragma once

#include "engine/Ref.h"

#include <string>
#include <vector>

namespace game {

class VorlikItem;

// The data of one inventory cell: an item, or a folder of items.
struct InventoryItemData {
    enum class Kind { Item, Folder };
    Kind kind = Kind::Item;
    engine::Ref<VorlikItem> item;
    std::string folderName;
    std::vector<engine::Ref<VorlikItem>> folderItems;
    bool isShown = true;
    bool isSelected = false;
};

} // namespace game
