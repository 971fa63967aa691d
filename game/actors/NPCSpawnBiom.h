#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"
#include "gswire/Value.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Collider;
}

namespace game {

class NewQuest;
class NPCAttackComponent;

// A spawn area: the server decides per area id which NPC templates spawn near the player, how strong,
// how many actors may be around and how often. In the open world the areas are trigger volumes and NPCs
// appear on a ring around the player; elsewhere one default area named after the scene uses the scene's
// spawn spots.
class NPCSpawnBiom : public ZELObject {
public:
    static constexpr const char* DEFAULT_BIOME_NAME = "DefaultBiom";
    static constexpr const char* SPAWNABLE_SURFACE_TAG = "spawnableSurface";
    static constexpr const char* SPAWN_SPOT_TAG = "spawnSpot";
    static constexpr float LIST_FRESH_SECONDS = 60.0f;
    static constexpr float RAY_HEIGHT = 500.0f;
    static constexpr float RAY_LENGTH = 1000.0f;
    static constexpr float MAX_STEEPNESS = 25.0f;  // degrees, under the player

    std::string id;
    int mminRadius = 90;
    int maxRadius = 100;  // exclusive
    float lastFetchTime = 0;
    float lastSpawnTime = 0;
    float spawnInterval = 0;
    int maxActors = 0;
    std::optional<std::vector<std::string>> spawnList;
    std::vector<float> difficultyList;
    bool exhausted = false;

    static inline engine::Ref<NPCSpawnBiom> defaultBiome;
    static inline std::vector<engine::Ref<NPCSpawnBiom>> activeBiomes;
    static inline int terrainLayer = -1;
    // Forgets the areas of an earlier run (tests start a fresh engine each time).
    static void resetRun();

    // One spawn step for the whole client; the local player runs it every 2 s while alive.
    static void updateSpawning();
    // The player went offline in place: the connection that gave the areas their lists ended, its NPCs went
    // back to the pool, and none may come again from those lists. The next connection fetches them anew.
    static void forgetSpawnLists();
    void spawnTick();
    void spawnAround(const glm::vec3& center, const std::string& templateName, float factor);
    // A pooled NPC under a new id at the position, driven and announced by this client; none when the pool
    // refuses.
    static NPCAttackComponent* spawnAt(std::string_view templateName, const glm::vec3& position, int level, bool isQuestDrop);
    // At a random spawn spot of the scene, the level scaled by factor and bound to the quest; none without a
    // spawn spot.
    static NPCAttackComponent* spawnQuestNPC(std::string_view templateName, NewQuest* quest, int level, bool isQuestDrop,
                                             float factor = 1.0f);
    void onSpawnData(bool timedOut, const gs::Object* answer);

    static bool isOpenWorld();

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onDestroy() override;

    static void describe(engine::Schema<NPCSpawnBiom>& s) {
        s.field("id", &NPCSpawnBiom::id).field("mminRadius", &NPCSpawnBiom::mminRadius).field("maxRadius", &NPCSpawnBiom::maxRadius);
    }

private:
    // The NPC's level scaled by an area's factor, truncated; a level below 1 would leave it without life or
    // strength (and -1 would read as "its own level"), so the least is 1.
    static void scaleLevel(NPCAttackComponent& npc, float factor);
    static bool isActive(const NPCSpawnBiom* area);
    static void removeActive(const NPCSpawnBiom* area);
};

} // namespace game
