/*
 * Builds the bus stop's menu from the local player's homes and passes, and turns a chosen label
 * into a level change. Labels, actions and performer routes all come from one builder, so an index
 * means the same entry in each list while the player's items and scene stay the same. A choice
 * comes back as text and is matched against the fixed labels first, then home names, then scene
 * names.
 */
#include "world/interaction/BusInteraction.h"

#include "world/housing/RealEstateItem.h"

#include "core/LevelLoader.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "economy/StoreLoader.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <engine/Scene.h>

namespace game {

// ---- the menu

std::vector<std::string> BusInteractiveObject::buildLabels() {
    std::vector<std::string> labels;
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (p)
        for (RealEstateItem* home : p->getItemsOfType<RealEstateItem>()) labels.push_back(home->gameObject().name());
    // The base class is named explicitly: this class's own override calls the builder, so a plain
    // call would recurse without end.
    for (const std::string& option : InteractiveObject::getMenuOptions()) labels.push_back(option);
    if (p) {
        const engine::Scene* loaded = engine().scenes().activeScene();
        const std::string here = loaded ? loaded->name() : std::string();
        // Two passes to one place are two rows.
        for (LocationPass* pass : p->getItemsOfType<LocationPass>())
            if (pass->location != here) labels.push_back(pass->location);
    }
    labels.emplace_back(SHOP_FOR_HOUSE);
    labels.emplace_back(CANCEL);
    return labels;
}

std::vector<std::string> BusInteractiveObject::getActions() {
    std::vector<std::string> labels = buildLabels();
    // The shop and cancel labels are added for everyone, so the list has a front element even
    // without a player.
    engine::Log::info("houseStrings: " + labels.front());
    return labels;
}

std::vector<std::string> BusInteractiveObject::getMenuOptions() { return buildLabels(); }

const std::vector<std::string>& BusInteractiveObject::getActionInteractions() {
    // One route per label, because the lookup pairs them by index: one home, two stop destinations
    // and one pass give 1 + 2 + 1 + 2 = 6 routes.
    routed_.assign(buildLabels().size(), PERFORMER);
    return routed_;
}

// ---- a choice

bool BusInteraction::isKnownScene(const std::string& scene) {
    // A name with the outdoor prefix is tested as the outdoor scene, not under its own name.
    const std::string name = scene.starts_with(LevelLoader::OUTDOOR_PREFIX) ? ZELUtil::getOutdoorSceneName() : scene;
    engine::Engine* e = engine::Engine::currentOrNull();
    return (e && e->scenes().canLoad(name)) || RemoteContent::hasBundle(name);
}

void BusInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)interactor;   // the ride is always the local player's
    if (action == BusInteractiveObject::CANCEL) return;
    if (action == BusInteractiveObject::SHOP_FOR_HOUSE) {
        if (auto* loader = ZELUtil::findOrCreate<StoreLoader>(HOUSE_STORE)) loader->openStore(true);
        else engine::Log::warning("no house store to open");
        return;
    }
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (!p) return;
    if (p->isInPrizeFightMode || p->isInClanWar) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("cannotLeaveFight");
        return;
    }
    for (RealEstateItem* home : p->getItemsOfType<RealEstateItem>()) {
        if (home->gameObject().name() != action) continue;
        // Riding home ends the network session before the level change; other destinations leave
        // it running.
        if (GameStart::enableNetworking) {
            GameStart::disableNetworking();
            if (NetworkCore* hub = p->getNetworkCore()) hub->disconnect();
        }
        GameStart::setOnlineMap(home->scene);
        p->gotoLevel(true, home->scene);
        return;
    }
    // Destinations are content; one that names no scene of this client would leave the player nowhere.
    if (!isKnownScene(action)) {
        engine::Log::warning("bus destination is no known scene: " + action);
        return;
    }
    GameStart::setOnlineMap(action);
    p->gotoLevel(true, action);
}

// ---- the pass

bool LocationPass::useItem(AttackComponent* user) {
    (void)user;
    return true;
}

bool LocationPass::onInventoryUse(AttackComponent& user) {
    // The base handling still runs, but its result is dropped and the answer is false.
    UnGroupedItem::onInventoryUse(user);
    return false;
}

void registerBusTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<BusInteractiveObject>("BusInteractiveObject");
        engine::ComponentTypes::add<BusInteraction>("BusInteraction");
        registerItemType<LocationPass>("LocationPass");
        return true;
    }();
    (void)once;
}

} // namespace game
