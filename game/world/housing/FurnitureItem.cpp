/*
 * Moves furniture pieces in and out of a home's layout, limits how many can be bought, and offers
 * the owner's menu with its sale. Taking or dropping a piece changes its owned flag and then asks
 * OwnedHomeQuestInitializer to save the layout. The menu overrides follow canChangeHome, while the
 * sale asks the home object again before it goes to the hub.
 */
#include "world/housing/FurnitureItem.h"

#include "combat/AttackComponent.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "world/housing/HomeLayout.h"
#include "world/housing/HousingStoreUI.h"
#include "world/housing/RotationInteraction.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"

#include <engine/Engine.h>
#include <engine/world/Media.h>
#include <engine/world/Physics.h>

#include <algorithm>

namespace game {

namespace {
// Finds the home object by its name or creates it; callers still check the result for null.
OwnedHomeQuestInitializer* homeSetup() {
    return ZELUtil::findOrCreate<OwnedHomeQuestInitializer>(QuestInitializer::OBJECT_NAME);
}
} // namespace

// Returns false for a piece that is already owned, which is then neither moved nor saved again.
// Otherwise the piece goes to the spawn spot or, if the scene has none, to the ground below the
// fighter. The flag and the position must both be set before the save.
bool FurnitureItem::pickUp(AttackComponent& fighter) {
    if (owned) return false;
    owned = true;
    engine::Engine& eng = engine();
    if (engine::GameObject* spot = eng.find(SPAWN_SPOT)) {
        transform().setPosition(spot->transform().position());
    } else {
        const glm::vec3 from = fighter.getMyTransformForMoving().position();
        // Set before the ray is cast, so the piece stays at the fighter's position if no ground is
        // hit.
        transform().setPosition(from);
        const int ground = eng.layers().nameToLayer("Default");
        // A negative layer index cannot be used in the shift below. Index 0, for example, gives
        // the mask 1.
        if (ground >= 0) {
            if (auto hit = engine::Physics::raycast(from, glm::vec3(0, -1, 0), GROUND_RAY_LENGTH, 1 << ground))
                transform().setPosition(hit->point);
        }
    }
    saveLayoutIfHome();
    return true;
}

void FurnitureItem::drop(bool, bool) {
    owned = false;
    saveLayoutIfHome();
}

// A blank path uses the base item's mesh. Otherwise the named child's mesh filter comes first, and
// if the child or its filter is missing, the skinned mesh of the main renderer is tried. The
// result is null when that fails too.
std::shared_ptr<engine::Mesh> FurnitureItem::getMesh() const {
    if (layout::isBlank(meshPath)) return UnGroupedItem::getMesh();
    engine::Transform* child = transform().find(meshPath);
    if (auto* filter = child ? child->gameObject().getComponent<engine::MeshFilter>() : nullptr) return filter->sharedMesh();
    auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(getMainRenderer());
    return skinned ? skinned->sharedMesh() : nullptr;
}

// A refusal from the base check is passed on unchanged. After that, 3499 owned pieces still pass
// and 3500 are refused.
std::optional<std::string> FurnitureItem::checkCanBuy(AttackComponent& buyer, int count) const {
    if (auto refusal = UnGroupedItem::checkCanBuy(buyer, count)) return refusal;
    if (getOwnedCount() >= MAX_OWNED_OF_A_NAME) return std::string("cannotStoreItem");
    return std::nullopt;
}

// Walks the furniture in the scene on each call instead of keeping a total, so ownership changes
// need no bookkeeping here.
int FurnitureItem::getOwnedCount() const {
    // The scene numbers pieces ("Chair_3"): compare template names, so "ChairBig" is no "Chair".
    const std::string mine = layout::templateName(name());
    int n = 0;
    for (FurnitureItem* piece : engine().findObjectsOfType<FurnitureItem>())
        if (piece->owned && admits(*piece) && layout::templateName(piece->name()) == mine) ++n;
    return n;
}

void FurnitureItem::saveLayoutIfHome() {
    // Returning here also keeps homeSetup from creating its object in scenes that are not homes.
    if (!RealEstateItem::isHomeScene(GameStart::onlineMap)) return;
    if (OwnedHomeQuestInitializer* home = homeSetup()) home->saveLayout(false);
}

// ---- the menu

std::vector<std::string> OwnedInteractiveObject::getActions() {
    // The edits are made on a local copy. "Sell" is added only if it is not there yet, so it does
    // not appear twice.
    std::vector<std::string> actions = InteractiveObject::getActions();
    if (canChangeHome) {
        if (std::find(actions.begin(), actions.end(), SELL) == actions.end()) actions.emplace_back(SELL);
    } else {
        std::erase_if(actions, [](const std::string& a) {
            return a == SELL || a == "Move" || a == "Rotate(fine)" || a == "Rotate(90)";
        });
    }
    return actions;
}

const std::vector<std::string>& OwnedInteractiveObject::getActionInteractions() {
    std::vector<std::string>& kinds = menuOptionsInteractions;
    // Unlike getActions, this changes the object's own list. The entry in that list also shows
    // that the component was added, so repeated calls add one SellFurnInteraction, not several.
    if (canChangeHome && std::find(kinds.begin(), kinds.end(), SELL_INTERACTION) == kinds.end()) {
        kinds.emplace_back(SELL_INTERACTION);
        gameObject().addComponent<SellFurnInteraction>();
    }
    return kinds;
}

std::vector<std::string> OwnedInteractiveObject::getMenuOptions() {
    std::vector<std::string> options = InteractiveObject::getMenuOptions();
    if (canChangeHome && std::find(options.begin(), options.end(), SELL) == options.end()) options.emplace_back(SELL);
    return options;
}

void SellFurnInteraction::beInteractedBy(const std::string&, Interactor&) {
    OwnedHomeQuestInitializer* home = homeSetup();
    // Permission is asked of the home itself at the moment of sale, not taken from the menu's
    // flag.
    if (!home || !home->canChangeHome()) return;
    auto* piece = getComponent<FurnitureItem>();
    PlayerAttackComponent* p = home->player.get();
    // The local player stands in when the home has no player set; without a player or hub nothing
    // is sold.
    if (!p) p = ZELUtil::getPlayer();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    // The hub names the piece by its template, whatever number the scene gave the object.
    if (piece && hub) hub->sellToStore(piece, 1, [](bool, const gs::Object*) {});
}

void registerFurnitureTypes() {
    // The static's initialiser runs once, so further calls register nothing again.
    static const bool once = [] {
        registerItemType<FurnitureItem>("FurnitureItem");
        engine::ComponentTypes::add<OwnedInteractiveObject>("OwnedInteractiveObject");
        engine::ComponentTypes::add<SellFurnInteraction>("SellFurnInteraction");
        engine::ComponentTypes::add<RotationInteraction>("RotationInteraction");
        registerHousingStoreTypes();
        return true;
    }();
    (void)once;
}

} // namespace game
