#pragma once

#include "items/ItemClasses.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {

// A building or suite the player owns: its scene, its id and the furniture laid out in it.
class RealEstateItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(RealEstateItem)
    // One record per placed piece (name, position and rotation separated by commas), records joined by "|".
    std::string furnitures;
    std::string scene;
    std::string id;
    // The layout must go in full with the next save (a save otherwise sends a short reference).
    bool requiresUpdate = false;
    // A house without an id writes neither scene nor id.
    bool hasNoIdentifier = false;

    // A resident building or room ("BD_") or a suite ("ST_", "Suite0"), ignoring case.
    static bool isRealEstateSceneName(std::string_view scene);
    static bool isHomeScene(std::string_view scene);
    // An owned-home scene or the home-base scene; false for none.
    static bool isHomeOrHomeBaseScene(const std::optional<std::string>& scene);
    // A suite room of an owned home: the name starts with "Suite0".
    static bool isSuiteScene(std::string_view scene) { return scene.starts_with("Suite0"); }

    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<RealEstateItem>& s);
};

} // namespace game
