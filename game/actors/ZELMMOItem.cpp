#include "actors/ZELMMOItem.h"

#include "actors/BehaviorTasks.h"
#include "combat/AiWeapon.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"

#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "world/interaction/InteractiveObject.h"
#include "core/ZELUtil.h"
#include "items/VorlikItem.h"
#include "engine/Engine.h"
#include "engine/Schema.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "world/vehicles/Vehicle.h"

#include <cmath>

namespace game {

std::map<std::int32_t, engine::Ref<ZELMMOItem>>& ZELMMOItem::mmoItemMap() {
    static std::map<std::int32_t, engine::Ref<ZELMMOItem>> map;
    return map;
}

ZELMMOItem* ZELMMOItem::find(std::int32_t id) {
    auto& map = mmoItemMap();
    auto it = map.find(id);
    if (it == map.end()) return nullptr;
    ZELMMOItem* item = it->second.get();
    if (!item) map.erase(it);  // its engine is gone
    return item;
}

void ZELMMOItem::applyItemVariable(std::string_view name, const gs::Value& value) {
    if (name != "pr" || isMine) return;
    const gs::Object* pr = value.as<gs::Object>();
    if (!pr) return;
    const std::vector<float>* pos = pr->getFloatArray("pos");
    if (pos && pos->size() == 3) transform().setPosition({(*pos)[0], (*pos)[1], (*pos)[2]});
    const std::vector<float>* rot = pr->getFloatArray("rot");
    if (rot && rot->size() == 4) transform().setRotation(glm::quat((*rot)[3], (*rot)[0], (*rot)[1], (*rot)[2]));
}

void ZELMMOItem::start() {
    lastSentPosition = transform().position();
    lastSentRotation = transform().rotation();
}

void ZELMMOItem::update() {
    if (!isMine || !syncPositionAndRotation || id < 0) return;
    const glm::vec3 p = transform().position();
    const glm::quat r = transform().rotation();
    const float turned = glm::degrees(glm::angle(glm::normalize(glm::inverse(lastSentRotation) * r)));
    if (glm::length(p - lastSentPosition) < movementBroadcastThreshold && !(turned > rotationBroadcastThreshold)) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) hub = engine().findObjectOfType<NetworkCore>();
    if (!hub) return;
    hub->updateMmoItem(id, p, r, nullptr, true);
    lastSentPosition = p;
    lastSentRotation = r;
}

void ZELMMOItem::onDestroy() {
    auto& map = mmoItemMap();
    if (auto it = map.find(id); it != map.end() && (it->second == this || !it->second.alive())) map.erase(it);
}

void registerActorTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<ZELMMOItem>("ZELMMOItem");
        engine::ComponentTypes::add<MMOItemVehicle>("MMOItemVehicle");
        engine::ComponentTypes::add<Vehicle>("Vehicle");
        engine::ComponentTypes::add<NetworkAttackComponent>("NetworkAttackComponent");
        engine::ComponentTypes::add<NACManager>("NACManager");
        engine::ComponentTypes::add<VorlikItem>("VorlikItem");
        registerInteractionTypes();
        engine::ComponentTypes::add<NPCPool>("NPCPool");
        engine::ComponentTypes::add<NPCAttackComponent>("NPCAttackComponent");
        engine::ComponentTypes::add<NetworkedNPC>("NetworkedNPC");
        engine::ComponentTypes::add<AiWeapon>("AiWeapon");
        engine::StateBehaviourRegistry::add<NetworkSyncAnimStateBehaviorNPC>("NetworkSyncAnimStateBehaviorNPC");
        engine::StateBehaviourRegistry::add<NetworkSyncAnimStateBehavior>("NetworkSyncAnimStateBehavior");
        registerBehaviorTasks();
        return true;
    }();
    (void)once;
}

} // namespace game
