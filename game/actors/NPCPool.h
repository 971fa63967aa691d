#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class NPCAttackComponent;
class NetworkedNPC;

// The one pool of non-player characters of a run: inactive NPCs filed by template name for reuse, active
// ones filed by their server id. An NPC's object is named after its template, which is how a returned NPC
// finds its list.
class NPCPool : public ZELObject {
public:
    static constexpr const char* NPC_KIND = "npc";

    static inline engine::Ref<NPCPool> instance;
    // While the warm-up runs and a second after: NPCs made then keep their behaviour tree off.
    static inline bool isPrewarm = false;

    // The pool of the run, none when it was not made.
    static NPCPool* get();
    // Forgets the pool of an earlier run (tests start a fresh engine each time).
    static void resetRun();

    std::map<std::string, std::vector<engine::Ref<NPCAttackComponent>>, std::less<>> pools;
    std::map<std::int32_t, engine::Ref<NetworkedNPC>> networkedNPCs;
    float lastSpawnTime = 0;

    // An active NPC of that template under that id, or none: refused within minInterval seconds of the last
    // spawn, or when the name is no NPC template. Level -1 keeps the NPC's own level.
    NPCAttackComponent* spawnNPC(std::string_view templateName, std::int32_t id, int level, bool isQuestDrop,
                                 float minInterval = 0);
    // Takes an active NPC out of play and files it under its template name.
    void returnToPool(NPCAttackComponent& npc);
    // Files `sync` under `id`; none removes the id.
    void registerNetworkedNPC(std::int32_t id, NetworkedNPC* sync);
    NetworkedNPC* getNetworkedNPC(std::int32_t id) const;
    // A new list each call.
    std::vector<NetworkedNPC*> getNetworkedNPCs() const;
    int getNetworkedNPCCount() const { return static_cast<int>(getNetworkedNPCs().size()); }
    // Also drops the pending behaviour switches of non-local fighters.
    void returnAll();
    // Fills the pool ahead of play from "npcWarmupCount" and "npcWarmupList".
    void preWarmNPCs();

    void awake() override;
    void onDestroy() override;
};

} // namespace game
