/*
 * Sends a player who uses a keeper to the right store screen and keeps the keeper's idle animation
 * changing. The interaction either opens a dynamic store directly or hands its choice to
 * ComputerUI through two static fields, which must be set before the menu opens. The idle
 * component schedules its own next change, so a single start() keeps it going. Registration adds
 * these types and the quick sale's to the engine by name.
 */
#include "economy/ShopKeeper.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "economy/QuickSellUI.h"
#include "economy/StoreUI.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include <engine/Schema.h>
#include <engine/Engine.h>

namespace game {

std::string ShopInteraction::storeIdFor(const std::string& id, bool isStatic,
                                        const std::optional<std::string>& buildingId) {
    // For a non-static keeper with id "7", the result is "7" inside a building and "_7" outside;
    // an empty id outside any building stays empty.
    if (id.empty()) return buildingId.value_or(std::string());
    if (isStatic || buildingId) return id;
    return "_" + id;
}

void ShopInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)action;
    (void)interactor;
    PlatformServices::logEvent("Shop_" + gameObject().name());
    if (isDynamic) {
        StoreUI::openDynamicStore(id);
        return;
    }
    ComputerUI::isStaticStore = isStatic;
    ComputerUI::storeId = storeIdFor(id, isStatic, PlayerAttackComponent::currentBuildingId);
    if (isStatic) ComputerUI::onBuyClicked();
    else ComputerUI::onShopClicked();
}

void ShopGuyRandomIdle::start() {
    animator = getComponent<engine::Animator>();
    if (!animator) animator = getComponentInChildren<engine::Animator>(true);
    playRandomIdle();
}

void ShopGuyRandomIdle::playRandomIdle() {
    engine::Animator* a = animator.get();
    if (!a) return;
    engine::Random& random = engine().random();
    // The upper bound is exclusive: with maxAnims at 10 the idles run from 1 to 9.
    a->setInteger(idleHash, random.range(1, maxAnims));
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // The call outlives the keeper's scene: it goes through the handle.
    util->invokeLater([self = engine::Ref<ShopGuyRandomIdle>(this)] {
        if (ShopGuyRandomIdle* keeper = self.get()) keeper->playRandomIdle();
    }, random.range(MIN_DELAY, MAX_DELAY));
}

void registerShopTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<ShopInteraction>("ShopInteraction");
        engine::ComponentTypes::add<ShopGuyRandomIdle>("ShopGuyRandomIdle");
        engine::ComponentTypes::add<QuickSellNPCInteraction>("QuickSellNPCInteraction");
        engine::ComponentTypes::add<QuickSellUI>("QuickSellUI");
        return true;
    }();
    (void)once;
}

} // namespace game
