/*
 * Opens a store screen by assembling it on an instantiated template: the item set is filled first,
 * then the screen class named by the loader's index is added, and last come labels, promotions,
 * starting category and hidden buttons. The order matters because StoreUI copies its goods from
 * the set on its own object in awake. The loader's sets are looked up once and kept for later
 * openings.
 */
#include "economy/StoreLoader.h"

#include "core/ZELUtil.h"
#include "economy/AbstractInventoryUI.h"
#include "economy/StoreUIItemSet.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>

namespace game {

namespace {

// An empty name means no set is wanted and stays silent, while a name that yields nothing is
// logged.
StoreUIItemSet* sharedSet(const std::string& name) {
    if (name.empty()) return nullptr;
    StoreUIItemSet* set = ZELUtil::findOrCreate<StoreUIItemSet>(name);
    if (!set) engine::Log::warning("store item set without template: " + name);
    return set;
}

} // namespace

void StoreLoader::resolveItemSets() {
    // The flag, not the references, marks the lookup as done, so a set that could not be found is
    // neither searched for nor warned about again.
    if (itemSetsResolved) return;
    itemSet = sharedSet(itemSetName);
    promoItemSet = sharedSet(promoItemSetName);
    itemSetsResolved = true;
}

void StoreLoader::openStore(bool destroyLoader) {
    // An open store blocks a second one; in that case the loader stays even when its removal was
    // asked for.
    if (engine().find(STORE_UI_OBJECT)) return;
    engine::GameObject* screenObject = ZELUtil::instantiate(storeUIPrefab);
    if (!screenObject) {
        engine::Log::error("store screen template missing: " + storeUIPrefab);
        return;
    }
    auto* screenSet = screenObject->getComponent<StoreUIItemSet>();
    if (!screenSet) screenSet = &screenObject->addComponent<StoreUIItemSet>();
    resolveItemSets();
    if (StoreUIItemSet* shared = itemSet.get()) {
        screenSet->itemList = shared->getItems();
        screenSet->sortByOrder = shared->sortByOrder;
        screenSet->sortByPrice = shared->sortByPrice;
        screenSet->overrideMiscButton = shared->overrideMiscButton;
    }
    screenSet->retro = retro;

    // An index outside 0 to 4, such as -1 or 5, gives an empty name and ends in the error branch
    // below.
    const std::string className =
        storeUIClass >= 0 && std::size_t(storeUIClass) < CLASS_COUNT ? storeUIClasses[std::size_t(storeUIClass)] : "";
    // Not every screen class exists in every build; without one there is no screen to keep.
    auto* screen = dynamic_cast<AbstractInventoryUI*>(className.empty() ? nullptr : screenObject->addComponent(className));
    if (!screen) {
        engine::Log::error("store screen class unavailable: " + std::to_string(storeUIClass) + " " + className);
        engine().destroyImmediate(screenObject);
        return;
    }
    // The check at the top finds an open store by this name, whichever template it was built from.
    screenObject->setName(STORE_UI_OBJECT);
    if (!overrideIntroLabel.empty()) screen->setIntroLabel(overrideIntroLabel);
    if (!overrideTitleLabel.empty()) screen->setTitleLabel(overrideTitleLabel);
    screen->promoItemSet = promoItemSet;

    // A type other than 0, 1 or 2 applies no filter here.
    if (type == 1) screen->filterArmor();
    else if (type == 0) screen->filterWeapons();
    else if (type == 2) screen->filterMisc();

    if (disableSelling) ZELUtil::setActive(screen->findUnder("StoreUIToggleModeButton"), false);
    if (disableCategories)
        for (const char* button : {"CategoryArmorButton", "CategoryMiscButton", "CategoryWeaponButton"})
            ZELUtil::setActive(screen->findUnder(button), false);
    // Reached only after a successful opening, so a failed one leaves the loader in place.
    if (destroyLoader) engine().destroy(&gameObject());
}

void StoreInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)action;
    (void)interactor;
    if (auto* loader = getComponent<StoreLoader>()) loader->openStore(false);
}

} // namespace game
