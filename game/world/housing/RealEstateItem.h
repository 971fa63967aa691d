#pragma once

#include "items/ItemClasses.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class FurnitureItem;
class GenericListUI;

// A home the player owns (a building, a suite in a building, or an id-less home) as an item: its scene,
// its server id and the furniture laid out in it. The class also knows which scenes are homes.
class RealEstateItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(RealEstateItem)

    static constexpr std::array<std::string_view, 24> RESIDENT_BUILDING_SCENES = {
        "BD_1",  "BD_2",  "BD_3",  "BD_4",  "BD_5",  "BD_6",  "BD_7",  "BD_8",  "BD_9",  "BD_10", "BD_11", "BD_12",
        "BD_18", "BD_19", "BD_20", "BD_21", "BD_22", "BD_23", "BD_24", "BD_25", "BD_26", "BD_27", "BD_28", "BD_29"};
    static constexpr std::array<std::string_view, 8> RESIDENT_SUITE_SCENES = {
        "ST_13a", "ST_13b", "ST_14a", "ST_14b", "ST_15a", "ST_15b", "ST_16", "ST_17"};
    static constexpr const char* SUITE_SCENE_PREFIX = "ST_";
    static constexpr const char* BUILDING_SCENE_PREFIX = "BD_";
    static constexpr const char* VRK_HOME_SCENE_PREFIX = "Suite0";
    static constexpr const char* FURN_DAT = "furnDat_";
    // The furnishing rows: label and the store each opens (none: the sale of placed pieces).
    struct MenuRow {
        const char* label;
        const char* store;
    };
    static constexpr std::array<MenuRow, 5> MENU_ROWS = {{{"Buy Furniture", "STC-Furn1"},
                                                          {"Buy Plants", "STC-Furn4"},
                                                          {"Buy Building Structures", "STC-Furn3"},
                                                          {"Buy Labels", "STC-Furn2"},
                                                          {"Sell Furniture", nullptr}}};

    std::string scene;
    // The layout text (or a plain count of pieces, as the server may send it).
    std::string furnitures;
    // The layout changed: the next server save sends it in full (otherwise a short reference).
    bool requiresUpdate = false;
    std::string id;
    // Loaded without an id; such a home writes neither scene nor id.
    bool isIdless = false;

    // ---- scene tests
    // A resident building or suite scene, or a room of one (its name and "_" + a suffix).
    static bool isQoRResidentSceneOrRoom(std::string_view name);
    static bool isSuiteScene(std::string_view name) { return name.starts_with(VRK_HOME_SCENE_PREFIX); }
    static bool isHomeScene(std::string_view name) { return isQoRResidentSceneOrRoom(name) || isSuiteScene(name); }
    // A home or the home base; false for none.
    static bool isHomeOrHomeBaseScene(const std::optional<std::string>& scene);
    // Any real-estate scene name, ignoring case (which content the loader fetches separately).
    static bool isRealEstateSceneName(std::string_view scene);

    int furnitureCount() const;

    std::string getStatusText() const override;
    std::string getInfoText() const override;
    std::string getDisplayName() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    std::optional<std::string> checkCanSell() const override;
    bool onInventoryUse(AttackComponent& user) override;
    void loadToItemList(int index, const ItemSerializer& record) override;

    // True when the furnishing menu opened (the player stands in this home).
    bool doOnInventoryUse(AttackComponent& user);
    void goHome();
    void ShowFurnituresToSell();
    // The owned pieces standing in the scene, in the scene's order.
    static std::vector<FurnitureItem*> getHomeFurniture();
    static void openStaticStore(const std::string& storeId);
    // The menu opened last (kept for the rows' handlers).
    engine::Ref<GenericListUI> furnishingMenu;

    static void describe(engine::Schema<RealEstateItem>& s);

private:
    void openFurnishingMenu();
    void runMenuRow(const MenuRow& row);
};

} // namespace game
