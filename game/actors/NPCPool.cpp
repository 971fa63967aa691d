#include "actors/NPCPool.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NetworkedNPC.h"
#include "actors/TemplateKinds.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"

#include <algorithm>
#include <sstream>

namespace game {

NPCPool* NPCPool::get() {
    // A handle of an earlier engine may name another kind of object in this one.
    engine::Object* o = instance.get();
    return o ? dynamic_cast<NPCPool*>(o) : nullptr;
}

namespace {
// On the pool's object: the NPCs are kept across loads for the pool, but they belong to the world they were
// spawned in. When that world is replaced they all go back to the pool; left out there, every visit of a
// crowded world would leave its crowd walking behind the next one.
class ReturnOnSceneChange : public engine::Component {
public:
    bool onMessage(std::string_view message, const engine::MessageArg&) override {
        if (message != "onSceneReplacing") return false;
        if (NPCPool* pool = NPCPool::get()) pool->returnAll();
        return true;
    }
};
} // namespace

void NPCPool::resetRun() {
    instance.reset();
    isPrewarm = false;
}

void NPCPool::awake() {
    if (get() && get() != this) {
        engine().destroy(&gameObject());
        return;
    }
    instance = engine::Ref<NPCPool>(this);
    engine().dontDestroyOnLoad(gameObject());
    if (!getComponent<ReturnOnSceneChange>()) gameObject().addComponent<ReturnOnSceneChange>();
    preWarmNPCs();
}

void NPCPool::onDestroy() {
    if (get() == this) instance.reset();
}

NPCAttackComponent* NPCPool::spawnNPC(std::string_view templateName, std::int32_t id, int level, bool isQuestDrop,
                                      float minInterval) {
    const float now = engine().time();
    if (minInterval > 0 && now - lastSpawnTime < minInterval) return nullptr;
    lastSpawnTime = now;

    auto list = pools.find(templateName);
    if (list == pools.end()) list = pools.emplace(std::string(templateName), std::vector<engine::Ref<NPCAttackComponent>>{}).first;
    auto& idle = list->second;
    // Pooled NPCs whose objects went some other way are not handed out.
    idle.erase(std::remove_if(idle.begin(), idle.end(), [](const auto& r) { return !r.alive(); }), idle.end());

    NPCAttackComponent* npc = nullptr;
    if (!idle.empty()) {
        npc = idle.front().get();
        idle.erase(idle.begin());
        npc->gameObject().setActive(true);
    } else {
        // The name comes from the server or another client: only an NPC template is built.
        npc = instantiateOfKind<NPCAttackComponent>(templateName, NPC_KIND);
        if (!npc) return nullptr;
        if (!npc->networkSync) {
            engine::Log::warningf("npc template {} has no network side; dropped", templateName);
            engine().destroy(&npc->gameObject());
            return nullptr;
        }
        engine().dontDestroyOnLoad(npc->gameObject());
    }
    NetworkedNPC* sync = npc->networkSync.get();
    sync->id = id;
    registerNetworkedNPC(id, sync);
    npc->setLevel(level);
    npc->setQuestDrop(isQuestDrop);
    npc->wearGear();
    return npc;
}

void NPCPool::returnToPool(NPCAttackComponent& npc) {
    auto& idle = pools[npc.gameObject().name()];
    // Returned twice (it died after leaving the range, say): filed once, or two spawns would share it.
    if (std::any_of(idle.begin(), idle.end(), [&](const auto& r) { return r.get() == &npc; })) return;
    if (NetworkedNPC* sync = npc.networkSync.get()) {
        if (getNetworkedNPC(sync->id) == sync) networkedNPCs.erase(sync->id);
    }
    npc.isDead = true;
    if (NetworkedNPC* sync = npc.networkSync.get()) sync->setMine(false);
    npc.gameObject().setActive(false);
    idle.emplace_back(&npc);
}

void NPCPool::registerNetworkedNPC(std::int32_t id, NetworkedNPC* sync) {
    if (sync)
        networkedNPCs[id] = engine::Ref<NetworkedNPC>(sync);
    else
        networkedNPCs.erase(id);
}

NetworkedNPC* NPCPool::getNetworkedNPC(std::int32_t id) const {
    auto it = networkedNPCs.find(id);
    return it == networkedNPCs.end() ? nullptr : it->second.get();
}

std::vector<NetworkedNPC*> NPCPool::getNetworkedNPCs() const {
    std::vector<NetworkedNPC*> out;
    for (const auto& [id, sync] : networkedNPCs) {
        if (NetworkedNPC* s = sync.get()) out.push_back(s);
    }
    return out;
}

void NPCPool::returnAll() {
    EnemyAttackComponent::things.clear();
    if (networkedNPCs.empty()) return;
    // Returning changes the registry: walk a copy of its ids.
    std::vector<std::int32_t> ids;
    for (const auto& [id, sync] : networkedNPCs) ids.push_back(id);
    for (std::int32_t id : ids) {
        NetworkedNPC* sync = getNetworkedNPC(id);
        NPCAttackComponent* npc = sync ? sync->comp.get() : nullptr;
        if (npc)
            returnToPool(*npc);
        else
            networkedNPCs.erase(id);  // its object is gone
    }
}

void NPCPool::preWarmNPCs() {
    const int count = RemoteContent::getConfigInt("npcWarmupCount");
    if (count <= 0) return;
    std::vector<std::string> names;
    std::stringstream list(RemoteContent::getConfigString("npcWarmupList").value_or(""));
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    isPrewarm = true;
    for (const std::string& name : names) {
        for (int i = 0; i < count; ++i) spawnNPC(name, engine::Guid::newGuid().hashCode(), -1, false, 0);
    }
    returnAll();
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([] { isPrewarm = false; }, 1.0f);
    else
        isPrewarm = false;
}

} // namespace game
