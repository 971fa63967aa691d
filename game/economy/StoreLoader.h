#pragma once

#include "core/ZELObject.h"
#include "world/interaction/InteractiveObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <array>
#include <cstdint>
#include <string>

namespace game {

class StoreUIItemSet;

// What a store front, a menu or the computer opens: which screen template and class to show, which item
// set the store sells and how the screen starts.
class StoreLoader : public ZELObject {
public:
    static constexpr const char* STORE_UI_OBJECT = "StoreUI";
    static constexpr std::size_t CLASS_COUNT = 5;

    // Screen class type names by `storeUIClass`.
    std::array<std::string, CLASS_COUNT> storeUIClasses{"StoreUI", "UpgradeStoreUI", "FurnitureStoreUI",
                                                        "HouseStoreUI", "SpecialStoreUI"};
    std::int32_t storeUIClass = 0;
    std::string storeUIPrefab = "StoreUI";
    // Template names of the sets; resolved on first opening to the shared scene objects of those names.
    std::string itemSetName;
    std::string promoItemSetName;
    engine::Ref<StoreUIItemSet> itemSet;
    engine::Ref<StoreUIItemSet> promoItemSet;
    bool itemSetsResolved = false;
    bool retro = false;
    std::int32_t type = 0;
    std::string overrideIntroLabel;
    std::string overrideTitleLabel;
    bool disableSelling = false;
    bool disableCategories = false;

    void openStore(bool destroyLoader = false);

    static void describe(engine::Schema<StoreLoader>& s) {
        s.field("storeUIClass", &StoreLoader::storeUIClass)
            .field("storeUIPrefab", &StoreLoader::storeUIPrefab)
            .field("itemSet", &StoreLoader::itemSetName)
            .field("promoItemSet", &StoreLoader::promoItemSetName)
            .field("retro", &StoreLoader::retro)
            .field("type", &StoreLoader::type)
            .field("overrideIntroLabel", &StoreLoader::overrideIntroLabel)
            .field("overrideTitleLabel", &StoreLoader::overrideTitleLabel)
            .field("disableSelling", &StoreLoader::disableSelling)
            .field("disableCategories", &StoreLoader::disableCategories);
    }

private:
    void resolveItemSets();
};

// A store front's menu action: opens the loader on the same object.
class StoreInteraction : public Interaction {
public:
    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    static void describe(engine::Schema<StoreInteraction>& s) { describeInteraction(s); }
};

} // namespace game
