#pragma once

// The inventory's cell model: keys of a five-wide grid, the ordered map of cells, and the order document that
// keeps the player's arrangement (cell order and folders) between runs.

#include "inventory/InventoryItemData.h"

#include "engine/Ref.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

class VorlikItem;

using InventoryCell = std::shared_ptr<InventoryItemData>;
using ItemRefs = std::vector<engine::Ref<VorlikItem>>;

// "row:col" of a grid index, five to a row.
std::string inventoryCellKey(int index);
// Row and column of a key; none unless both sides of the colon are decimal integers.
std::optional<std::pair<int, int>> splitInventoryCellKey(std::string_view key);

// Cells by key, kept in an order: a new key goes after the others, except that after removals it takes the
// place of the key removed last; replacing a key's cell keeps its place. The document is written in this order.
class InventoryOrderList {
public:
    struct Entry {
        std::string key;
        int row = 0;
        int column = 0;
        InventoryCell cell;
    };

    bool contains(std::string_view key) const { return index_.count(std::string(key)) != 0; }
    InventoryCell find(std::string_view key) const;
    void set(const std::string& key, InventoryCell cell);
    bool erase(std::string_view key);
    void clear();
    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }

    // Visits the entries in order.
    template <class F>
    void forEach(F&& visit) const {
        for (const Slot& s : slots_)
            if (s.used) visit(s.entry);
    }
    std::vector<std::string> keys() const;

private:
    struct Slot {
        Entry entry;
        bool used = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::size_t> freed_;   // last freed at the back
    std::unordered_map<std::string, std::size_t> index_;
};

namespace inventory_order {

constexpr int PADDED_ENTRIES = 25;
// The document is outside text (it comes back from the server): bounded before it is read.
constexpr std::size_t MAX_DOCUMENT_BYTES = 1 << 20;
constexpr int MAX_DEPTH = 8;
constexpr std::size_t MAX_VALUES = 200000;

// JSON with two relaxations: array elements need not be separated by commas, and a comma may stand before
// "]". None for anything else, for text over the bounds, or nesting deeper than MAX_DEPTH.
std::optional<nlohmann::json> parse(std::string_view text);

// The document of the cells in list order (padding up to 25 counted entries, each serial once); none when the
// list is empty.
std::optional<std::string> write(const InventoryOrderList& list);

// The first item of `items` whose serial is `sn`.
VorlikItem* findBySn(const ItemRefs& items, std::string_view sn);

// The cells of `items` in list order at the keys of 0, 1, ...
void buildDefault(InventoryOrderList& out, const ItemRefs& items);

// Reads a document against the player's items into `out`. Items the document does not place are appended
// after the placed cells, held by object so that items with missing or repeated serials still show.
// `folderCount` counts folders of two or more records. False (and `out` the default order, `folderCount` 0)
// when the document cannot be read.
bool read(std::string_view text, const ItemRefs& items, InventoryOrderList& out, int& folderCount);

// The move of the selected grid indexes (sorted, ascending) to stand at target - offset, in place. False when
// the array cannot take it (fewer than target - offset + n entries, or a selection outside it): unchanged.
bool moveSelectionInArray(nlohmann::json& array, const std::vector<int>& selected, int target, int offset);

enum class OrderChange { Done, Invalid };

// The order change on the document text: the selected cells (sorted indexes) go to the target. In a folder
// (`folderIndex` set: the folder's index in "root") the move runs inside that folder's array, and
// `folderItemsOut` receives the folder's items in their new order. On Done `document` holds the new text;
// Invalid (a move past the end, or a document that cannot be read) leaves everything unchanged.
OrderChange changeOrder(std::string& document, const std::vector<int>& selected, int target,
                        std::optional<int> folderIndex, const ItemRefs& items, ItemRefs* folderItemsOut);

} // namespace inventory_order

} // namespace game
