#pragma once
// The one record in which items are saved, published and re-created: a flat table of typed values whose
// text form is a JSON object. An item writes its values under "saveItemList" + its index + the field name.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {
struct Template;
}

namespace game {

class AttackComponent;
class VorlikItem;

class ItemSerializer {
public:
    using Value = std::variant<std::string, std::int32_t, std::int64_t, double>;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using Table = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    // 1 in the player-state save (houses then write a short reference).
    int forServerSave = 0;

    // A new empty table.
    void reset() {
        table_.emplace();
        order_.clear();
    }
    ItemSerializer() = default;
    ItemSerializer(const ItemSerializer& other) { *this = other; }
    ItemSerializer& operator=(const ItemSerializer& other);
    ItemSerializer(ItemSerializer&&) noexcept = default;
    ItemSerializer& operator=(ItemSerializer&&) noexcept = default;
    // Replaces the table with the parsed text, taken whole: a flat object of texts and numbers (numbers come
    // back as doubles). Anything else is refused with a warning; the table then is empty and the result false.
    bool fromJson(std::string_view json);
    std::string toJson() const;

    // New keys only: a key already present asserts in debug builds and keeps its first value.
    void addString(std::string_view key, std::string_view text);
    void addFloat(std::string_view key, double value);
    void addLong(std::string_view key, std::int64_t value);
    // Replaces.
    void setInt(std::string_view key, std::int32_t value);
    void set(std::string_view key, Value value);

    // "" / 0 when there is no table, no such key or a value of another type.
    std::string getString(std::string_view key) const;
    // Integers as stored, floating numbers only when whole and within the type (anything else reads as 0).
    std::int32_t getInt(std::string_view key) const;
    std::int64_t getLong(std::string_view key) const;
    // Floating numbers only.
    float getFloat(std::string_view key) const;
    double getDouble(std::string_view key) const;
    bool contains(std::string_view key) const { return table_ && table_->find(key) != table_->end(); }

    // The table as it stands (empty when none), and its keys in the order they were written or parsed.
    const Table& table() const;
    std::vector<std::string> keys() const;

    // "saveItemList" + index + field.
    static std::string itemKey(int index, std::string_view field);

    // ---- whole lists
    static constexpr const char* SAVED_ITEM_LIST = "savedItemList";
    static constexpr const char* SAVED_EQUIPPED_LIST = "savedEquippedList";
    // The fighter's item list at its positions and the two list keys.
    void writeItemLists(const AttackComponent& fighter);
    // Re-creates the fighter's items from the two list keys: names build only item templates, a name that
    // does not leaves a gap; equipped items are picked up first, the rest go to the bag. Returns the
    // created items by position (none at a gap). With quietBag the bag's firearms are picked up with
    // RangedWeapon::ignoreCrosshair set.
    std::vector<VorlikItem*> recreateItems(AttackComponent& fighter, bool quietBag = false) const;
    // The equipped items only, each at its position in the equipped list; the names list goes beside it.
    void writeEquipment(const AttackComponent& fighter);
    static std::string equipmentNames(const AttackComponent& fighter);

    // The source's state onto another instance of the kind, through index 0.
    static void copyState(VorlikItem& source, VorlikItem& copy);
    // A server's single-item record applied at index 0 over the item's own values: a record names only what
    // differs from the item's template (a bought item's serial and count), the rest stays as the item has
    // it. A malformed text leaves the item as it was. With keepOwnCount the record's count is not the item's
    // (a server's count of single items granted is no clip's rounds) and the item keeps its own.
    static bool applyRecord(VorlikItem& item, std::string_view json, bool keepOwnCount = false);

private:
    template <class T>
    const T* find(std::string_view key) const;
    bool addNew(std::string_view key, Value value);
    std::optional<Table> table_;
    // The table's own keys (node keys stay put when the table grows).
    std::vector<const std::string*> order_;
};

// Makes an item of the kind named from outside: only item templates (the name, or the name before its last
// blank) whose item passes `isKind` are taken; anything else is logged under `kind` and gives none.
VorlikItem* instantiateItem(std::string_view name, std::string_view kind = "item",
                            bool (*isKind)(const VorlikItem&) = nullptr);
// The template instantiateItem would build, without building it; `usedName` gets the name it was found by.
std::shared_ptr<const engine::Template> findItemTemplate(std::string_view name, std::string_view kind,
                                                        bool (*isKind)(const VorlikItem&), std::string* usedName);

} // namespace game
