/*
 * Keeps the local player's surroundings stocked with NPCs from lists the server sends. Trigger
 * events put the areas the player stands in on a shared list, and a default area fills in when
 * none is left. Whoever drives updateSpawning gets one area ticked per call; spawnTick then either
 * asks for a list or uses the held one to place a single NPC. In the open world that NPC lands on
 * the ground near the player, in other scenes on a tagged spot. Both routes end in spawnAt, which
 * needs an existing NPCPool and yields nothing without one.
 */
#include "actors/NPCSpawnBiom.h"

#include "actors/NACManager.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/world/Physics.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

namespace {

std::string activeSceneName(engine::Engine& e) {
    const engine::Scene* scene = e.scenes().activeScene();
    return scene ? scene->name() : std::string();
}

// The tag alone does not decide: the collider may sit on a child object, so the player component
// is looked up through its parents and compared with the local player.
bool isLocalPlayerCollider(engine::Collider& other) {
    if (other.gameObject().tag() != "Player") return false;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    return player && other.getComponentInParent<PlayerAttackComponent>() == player;
}

} // namespace

void NPCSpawnBiom::resetRun() {
    defaultBiome.reset();
    activeBiomes.clear();
    terrainLayer = -1;
}

// With its list gone, an area fails the freshness test in spawnTick and asks the server again.
// Both lists go together because they are read by the same index.
void NPCSpawnBiom::forgetSpawnLists() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return;
    for (NPCSpawnBiom* area : e->findObjectsOfType<NPCSpawnBiom>(true)) {
        area->spawnList.reset();
        area->difficultyList.clear();
    }
}

bool NPCSpawnBiom::isOpenWorld() {
    engine::Engine* e = engine::Engine::currentOrNull();
    // A prefix match, so scenes whose names extend the outdoor scene's name count as open world
    // too.
    return e && activeSceneName(*e).starts_with(ZELUtil::getOutdoorSceneName());
}

bool NPCSpawnBiom::isActive(const NPCSpawnBiom* area) {
    return std::any_of(activeBiomes.begin(), activeBiomes.end(), [area](const auto& r) { return r.get() == area; });
}

// Entries whose area no longer exists are swept out along the way.
void NPCSpawnBiom::removeActive(const NPCSpawnBiom* area) {
    std::erase_if(activeBiomes, [area](const auto& r) { return r.get() == area || !r.alive(); });
}

void NPCSpawnBiom::awake() {
    if (!defaultBiome) {
        engine::GameObject* holder = engine().find(DEFAULT_BIOME_NAME);
        defaultBiome = engine::Ref<NPCSpawnBiom>(holder ? holder->getComponent<NPCSpawnBiom>() : nullptr);
    }
    if (activeBiomes.empty() && defaultBiome) activeBiomes.push_back(defaultBiome);
    if (terrainLayer < 0) terrainLayer = engine().layers().nameToLayer("terrain");
}

void NPCSpawnBiom::onTriggerEnter(engine::Collider& other) {
    if (!isLocalPlayerCollider(other) || isActive(this)) return;
    // The default area only stands in for named ones, so it gives way to the first entered. Named
    // areas may overlap: inside A and B, leaving A keeps B, and leaving B as well brings the
    // default back.
    if (defaultBiome && isActive(defaultBiome.get())) activeBiomes.clear();
    activeBiomes.push_back(engine::Ref<NPCSpawnBiom>(this));
}

void NPCSpawnBiom::onTriggerExit(engine::Collider& other) {
    if (!isLocalPlayerCollider(other)) return;
    removeActive(this);
    if (activeBiomes.empty() && defaultBiome) activeBiomes.push_back(defaultBiome);
}

// The first area destroyed while the shared list has entries empties it for all and drops the
// default, so a later awake looks the default up by name again.
void NPCSpawnBiom::onDestroy() {
    if (activeBiomes.empty()) return;
    activeBiomes.clear();
    defaultBiome.reset();
}

void NPCSpawnBiom::updateSpawning() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return;
    if (isOpenWorld()) {
        // Dead entries must go first, since the picked area is used below without a null check.
        std::erase_if(activeBiomes, [](const auto& r) { return !r.alive(); });
        if (activeBiomes.empty()) return;
        const std::size_t pick = std::size_t(e->random().range(0, int(activeBiomes.size())));
        NPCSpawnBiom* area = activeBiomes[pick].get();
        if (area->exhausted) {
            activeBiomes.erase(activeBiomes.begin() + std::ptrdiff_t(pick));
            if (activeBiomes.empty() && defaultBiome) activeBiomes.push_back(defaultBiome);
            return;
        }
        area->spawnTick();
        return;
    }
    if (!defaultBiome) {
        engine::GameObject& holder = e->createObject(DEFAULT_BIOME_NAME);
        NPCSpawnBiom& area = holder.addComponent<NPCSpawnBiom>();
        if (!defaultBiome) {  // an inactive scene holder is not found by name
            defaultBiome = engine::Ref<NPCSpawnBiom>(&area);
            if (activeBiomes.empty()) activeBiomes.push_back(defaultBiome);
        }
        // The scene's name serves as the area id that spawnTick sends with its request.
        area.id = activeSceneName(*e);
        // No random NPCs while a quest runs in its own scene.
        if (NewQuest* quest = NewQuest::findActiveQuest(); quest && quest->isInQuestLocation()) area.exhausted = true;
    }
    NPCSpawnBiom* area = defaultBiome.get();
    if (!area || area->exhausted) return;
    area->spawnTick();
}

void NPCSpawnBiom::spawnTick() {
    const float now = engine().time();
    if (now - lastSpawnTime < spawnInterval) return;
    // Without a list, or with one that is too old, the tick goes on to the request below instead
    // of spawning.
    if (spawnList && now - lastFetchTime <= LIST_FRESH_SECONDS) {
        PlayerAttackComponent* player = ZELUtil::getPlayer(true);
        NACManager* manager = player ? player->getNACManager() : nullptr;
        NPCPool* pool = NPCPool::get();
        // Players and pooled NPCs in play share one limit: with maxActors 10, 4 players and 6 NPCs
        // stop spawning.
        const int around = (manager ? int(manager->getPlayers().size()) : 0) + (pool ? pool->getNetworkedNPCCount() : 0);
        if (around >= maxActors || spawnList->empty()) return;
        const std::size_t i = std::size_t(engine().random().range(0, int(spawnList->size())));
        const std::string templateName = (*spawnList)[i];
        const float factor = difficultyList[i];
        if (isOpenWorld()) {
            if (player) spawnAround(player->getMyTransformForMoving().position(), templateName, factor);
        } else {
            spawnQuestNPC(templateName, nullptr, -1, false, factor);
        }
        return;
    }
    // Stamped before the answer arrives, so a stale list that is still held counts as fresh again
    // and keeps serving if the request fails or is refused.
    lastFetchTime = now;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return;
    // The answer may come after the area is destroyed, so the callback holds a Ref and checks it
    // rather than capturing this.
    engine::Ref<NPCSpawnBiom> self(this);
    hub->fetchSpawnData(id, [self](bool timedOut, const gs::Object* answer) {
        if (NPCSpawnBiom* area = self.get()) area->onSpawnData(timedOut, answer);
    });
}

// A timeout changes nothing, while an answer without a list marks the area exhausted and ends its
// spawning. The fields are written only after all checks pass, so a refused answer leaves the
// earlier list and limits intact.
void NPCSpawnBiom::onSpawnData(bool timedOut, const gs::Object* answer) {
    if (timedOut || !answer) return;
    const std::vector<std::string>* list = answer->getTextArray("list");
    if (!list) {
        exhausted = true;
        return;
    }
    const std::vector<float>* factors = answer->getFloatArray("difList");
    const auto max = answer->getInt("max");
    const auto time = answer->getFloat("time");
    // A template without its factor would read past the list: the whole answer is refused.
    if (!factors || factors->size() != list->size() || !max || !time) {
        engine::Log::warningf("spawn data of {} refused: {} templates, {} factors", id, list->size(), factors ? factors->size() : 0);
        return;
    }
    spawnList = *list;
    difficultyList = *factors;
    maxActors = *max;
    spawnInterval = *time;
    exhausted = false;
}

void NPCSpawnBiom::spawnAround(const glm::vec3& center, const std::string& templateName, float factor) {
    engine::Random& random = engine().random();
    glm::vec3 direction = random.insideUnitSphere();
    // Flattened and normalized, the direction leaves the distance to r alone: (0.3, 0.8, 0.4)
    // becomes (0.6, 0, 0.8), and r = 20 gives an offset of (12, 0, 16).
    direction.y = 0;
    if (glm::length(direction) < 1e-6f) return;  // straight up or down: no direction on the ground
    direction = glm::normalize(direction);
    const int r = random.range(mminRadius, maxRadius);
    const glm::vec3 p = center + direction * float(r);
    // Trigger volumes (the spawn areas themselves among them) are no ground.
    const auto hit = engine::Physics::raycast({p.x, p.y + RAY_HEIGHT, p.z}, {0, -1, 0}, RAY_LENGTH, ~0,
                                              engine::QueryTriggers::Ignore);
    if (!hit || !hit->collider) return;
    engine::GameObject& ground = hit->collider->gameObject();
    // Only the first collider below the start counts, so an untagged roof or rock over good ground
    // rejects the spot.
    if (ground.tag() != SPAWNABLE_SURFACE_TAG) return;
    if (terrainLayer >= 0 && ground.layer() == terrainLayer) {
        if (const engine::Terrain* terrain = ground.getComponent<engine::Terrain>()) {
            const glm::vec3 origin = terrain->getPosition();
            const float u = (center.x - origin.x) / terrain->size.x;
            const float v = (center.z - origin.z) / terrain->size.z;
            if (terrain->getSteepness(u, v) > MAX_STEEPNESS) return;
        }
    }
    NPCAttackComponent* npc = spawnAt(templateName, hit->point, -1, false);
    if (!npc) return;
    scaleLevel(*npc, factor);
    // Reached only after a successful spawn: a rejected spot does not start the interval, and a
    // later tick may try another at once.
    lastSpawnTime = engine().time();
}

// Multiplies the level the NPC has now. A spawn with level -1 first restores the template's level,
// so factors do not pile up over pool reuses. Fractions are cut and the floor is 1: 7 × 1.5 gives
// 10, 3 × 0.25 gives 1. The floor also keeps a result from reaching setLevel as -1, which means
// the template's level there.
void NPCSpawnBiom::scaleLevel(NPCAttackComponent& npc, float factor) {
    const float scaled = float(npc.getLevel()) * factor;
    npc.setLevel(scaled >= 1.0f ? int(scaled) : 1);
}

NPCAttackComponent* NPCSpawnBiom::spawnAt(std::string_view templateName, const glm::vec3& position, int level, bool isQuestDrop) {
    NPCPool* pool = NPCPool::get();
    if (!pool) return nullptr;
    // The interval of 0 turns off the pool's own spacing; spawnTick does the pacing for areas. The
    // id is made up here from a fresh Guid.
    NPCAttackComponent* npc = pool->spawnNPC(templateName, engine::Guid::newGuid().hashCode(), level, isQuestDrop, 0);
    if (!npc) return nullptr;
    npc->getMyTransformForMoving().setPosition(position);
    // Marked as this client's own only once it stands at its position.
    if (NetworkedNPC* sync = npc->networkSync.get()) sync->setMine(true);
    return npc;
}

NPCAttackComponent* NPCSpawnBiom::spawnQuestNPC(std::string_view templateName, NewQuest* quest, int level, bool isQuestDrop,
                                                float factor) {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return nullptr;
    const std::vector<engine::GameObject*> spots = e->findAllWithTag(SPAWN_SPOT_TAG);
    if (spots.empty()) {
        engine::Log::infof("no spawn spot for {}", templateName);
        return nullptr;
    }
    engine::GameObject* spot = spots[std::size_t(e->random().range(0, int(spots.size())))];
    NPCAttackComponent* npc = spawnAt(templateName, spot->transform().position(), level, isQuestDrop);
    if (!npc) return nullptr;
    // The factor applies to an explicit level as well: level 8 with factor 1.5 becomes 12.
    scaleLevel(*npc, factor);
    // Written even when quest is null, so a reused NPC does not keep the quest of an earlier
    // spawn.
    npc->currentQuest = engine::Ref<NewQuest>(quest);
    return npc;
}

} // namespace game
