#include "world/housing/HousingStoreUI.h"

#include "world/housing/FurnitureItem.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"
#include "world/interaction/Interactor.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>

namespace game {

namespace {

void endLocalAction() {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (PlayerInteractor* who = p ? p->interactor.get() : nullptr; who && who->isInteracting())
        who->exitInteractionMode();
}

} // namespace

// ---- furniture

std::vector<VorlikItem*> FurnitureStoreUI::getItems() {
    // A piece carried into the store would stay in the carrier's hands while it is sold or listed.
    endLocalAction();
    if (!sellMode) return StoreUI::getItems();
    // Listed by their objects as the scene numbers them; the sale names the template itself.
    std::vector<VorlikItem*> out;
    for (FurnitureItem* piece : RealEstateItem::getHomeFurniture()) out.push_back(piece);
    return out;
}

void FurnitureStoreUI::close() {
    if (!ZELUtil::isScreenOpen<FurnitureStoreUI>() || !isInputable()) return;
    AbstractInventoryUI::close(false);
    endLocalAction();
    // The layout save also saves the player's state, so the close itself does not.
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([] {
            if (auto* home = ZELUtil::findOrCreate<OwnedHomeQuestInitializer>(QuestInitializer::OBJECT_NAME))
                home->saveLayout(true);
        }, 0.0f);
}

// ---- houses

std::vector<VorlikItem*> HouseStoreUI::getItems() {
    if (!sellMode) return StoreUI::getItems();
    std::vector<VorlikItem*> out;
    if (PlayerAttackComponent* p = player ? player.get() : ZELUtil::getPlayer())
        for (RealEstateItem* home : p->getItemsOfType<RealEstateItem>()) out.push_back(home);
    return out;
}

void HouseStoreUI::close() {
    if (!ZELUtil::isScreenOpen<HouseStoreUI>()) return;
    StoreUI::close();
}

void HouseStoreUI::close(bool save) {
    if (!ZELUtil::isScreenOpen<HouseStoreUI>()) return;
    StoreUI::close(save);
}

void registerHousingStoreTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<FurnitureStoreUI>("FurnitureStoreUI");
        engine::ComponentTypes::add<HouseStoreUI>("HouseStoreUI");
        return true;
    }();
    (void)once;
}

} // namespace game
