/*
 * Keeps networked world items in step between players. An item that is mine broadcasts its pose
 * once it has moved or turned far enough; other copies take reported poses from the "pr" variable
 * and glide towards them in update(). A map shared by all items finds them by id. The file also
 * registers the actor component types by name, which template loading relies on.
 */
#include "actors/ZELMMOItem.h"

#include "actors/BehaviorTasks.h"
#include "combat/AiWeapon.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "actors/NetworkedAI.h"
#include "actors/NPCSpawnBiom.h"
#include "actors/SpawnManager.h"
#include "actors/ZombieAttackComponent.h"
#include "quests/Talker.h"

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

#include <algorithm>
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
    // Stale entries are dropped on lookup, so callers get a living item or null.
    if (!item) map.erase(it);  // its engine is gone
    return item;
}

namespace {

// Degrees between two rotations, as their dot product gives it; a zero rotation is 180 degrees from any.
float angleBetween(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
    // keeps rounding from pushing acos out of its domain and returning NaN. A dot of 0.9962 gives
    // about 10 degrees.
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

bool isZero(const glm::quat& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0; }

} // namespace

void ZELMMOItem::applyItemVariable(std::string_view name, const gs::Value& value) {
    // The owner's own pose is the source, so reports about it are ignored.
    if (name != "pr" || isMine) return;
    const gs::Object* pr = value.as<gs::Object>();
    if (!pr) return;
    const std::vector<float>* pos = pr->getFloatArray("pos");
    if (pos && pos->size() == 3) {
        const glm::vec3 p{(*pos)[0], (*pos)[1], (*pos)[2]};
        // An all-zero position is taken as none reported, which is also how start() reads it.
        if (p != glm::vec3(0.0f)) networkTargetPosition = p;
    }
    const std::vector<float>* rot = pr->getFloatArray("rot");
    if (rot && rot->size() == 4) {
        // The array is ordered x, y, z, w but the constructor takes w first: {0, 1, 0, 0} is a
        // half turn about y.
        const glm::quat r((*rot)[3], (*rot)[0], (*rot)[1], (*rot)[2]);
        if (r != glm::quat(1, 0, 0, 0) && !isZero(r)) {
            // Rotation is applied at once, unlike position, which only sets a target for update()
            // to approach.
            transform().setRotation(glm::normalize(r));
            networkTargetRotation = glm::normalize(r);
        }
    }
}

void ZELMMOItem::start() {
    myTransform = &transform();
    // A copy made before any "pr" came stays where it was placed rather than gliding to the origin.
    if (networkTargetPosition == glm::vec3(0.0f)) networkTargetPosition = myTransform->position();
}

void ZELMMOItem::update() {
    if (!isSyncPosRot) return;
    // Covers an update that comes before start() has cached the transform.
    engine::Transform& t = myTransform ? *myTransform : transform();
    const glm::vec3 p = t.position();
    const glm::quat r = t.rotation();
    if (isMine) {
        const glm::vec3 moved = p - lastSentPosition;
        const float threshold = movementBroadcastThreshold * movementBroadcastThreshold;
        // Distances are compared squared to spare a root. Staying quiet needs both a small move
        // and a small turn; either one alone is enough to send.
        if (glm::dot(moved, moved) < threshold && !(angleBetween(r, lastSentRotation) > rotationBroadcastThreshold)) return;
        if (id < 0) return;
        PlayerAttackComponent* player = ZELUtil::getPlayer(true);
        NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
        if (!hub) hub = engine().findObjectOfType<NetworkCore>();
        if (!hub) return;
        hub->updateMmoItem(id, p, r, nullptr, true);
        // Written only after a send, so slow drift adds up against the last sent pose until it
        // crosses the threshold, and a missing hub means another try next update. Moving the
        // targets along keeps an item that stops being mine from gliding back to an old place.
        lastSentPosition = networkTargetPosition = p;
        lastSentRotation = networkTargetRotation = r;
        return;
    }
    // Called before the distance check, so it also runs for copies that have arrived.
    onRemoteUpdate();
    const glm::vec3 gap = networkTargetPosition - p;
    if (glm::dot(gap, gap) < ARRIVED_DISTANCE * ARRIVED_DISTANCE) return;
    const float dt = engine().deltaTime();
    // Each update closes a share of the remaining gap: with a share of 0.2, a gap of 10 shrinks to
    // 8, then 6.4. The cap at 1 stops a long frame from overshooting.
    t.setPosition(p + gap * std::min(1.0f, dt * GLIDE_SPEED));
    // No rotation was ever reported: the copy keeps its own.
    if (!isZero(networkTargetRotation)) t.setRotation(glm::slerp(r, networkTargetRotation, std::min(1.0f, dt * TURN_SPEED)));
}

void ZELMMOItem::onDestroy() {
    auto& map = mmoItemMap();
    // The entry is removed only if it is this item or a dead reference, so a newer item registered
    // under the same id stays findable.
    if (auto it = map.find(id); it != map.end() && (it->second == this || !it->second.alive())) map.erase(it);
}

void registerActorTypes() {
    // The static initializer runs the registrations on the first call only, so callers can invoke
    // this freely before using templates.
    static const bool once = [] {
        engine::ComponentTypes::add<ZELMMOItem>("ZELMMOItem");
        engine::ComponentTypes::add<MMOItemVehicle>("MMOItemVehicle");
        registerItemType<Vehicle>("Vehicle");
        engine::ComponentTypes::add<NetworkAttackComponent>("NetworkAttackComponent");
        engine::ComponentTypes::add<PlayerTouchVolume>("PlayerTouchVolume");
        engine::ComponentTypes::add<NACManager>("NACManager");
        engine::ComponentTypes::add<VorlikItem>("VorlikItem");
        registerInteractionTypes();
        engine::ComponentTypes::add<NPCPool>("NPCPool");
        engine::ComponentTypes::add<NPCAttackComponent>("NPCAttackComponent");
        engine::ComponentTypes::add<NetworkedNPC>("NetworkedNPC");
        engine::ComponentTypes::add<AiWeapon>("AiWeapon");
        engine::ComponentTypes::add<ZombieAttackComponent>("ZombieAttackComponent");
        engine::ComponentTypes::add<NetworkedAI>("NetworkedAI");
        engine::ComponentTypes::add<NPCSpawnBiom>("NPCSpawnBiom");
        engine::ComponentTypes::add<SpawnManager>("SpawnManager");
        engine::ComponentTypes::add<Talker>("Talker");
        registerBehaviorTasks();
        return true;
    }();
    (void)once;
}

} // namespace game
