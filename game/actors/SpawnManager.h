#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class AttackComponent;
class EnemyAttackComponent;
class PlayerAttackComponent;

// The state of one crowd member, filled when the member's object is destroyed.
struct SpawnRecord {
    std::string templateName;
    glm::vec3 position{0.0f};
    float maxLife = 0;
    float life = 0;
    bool dead = false;
    bool enemyWithPlayer = false;
    glm::vec3 waypoint{0.0f};
    glm::quat rotation{1, 0, 0, 0};
};

// The crowd of local fighters of a quest scene, on the object named after the scene followed by
// "SpawnManager". Members destroyed while alive are re-created where they stood when the crowd is set up
// again soon enough; later a fresh batch is made.
class SpawnManager : public ZELObject {
public:
    static constexpr const char* SPAWN_SPOT_TAG = "spawnSpot";
    static constexpr const char* WAYPOINT_TAG = "randomWaypoint";

    float lastStoreTime = 0;
    // One record per member made, in creation order; shared with the members' destroy handlers.
    std::shared_ptr<std::vector<std::shared_ptr<SpawnRecord>>> records;
    std::optional<std::vector<engine::Ref<AttackComponent>>> spawned;
    float amountOfTimeBeforeReset = 60;
    int numberOfCharactersToSpawn = 0;
    std::optional<std::vector<glm::vec3>> waypoints;
    std::optional<std::vector<glm::vec3>> spawnPoints;
    bool spawnUsingRandomRange = false;
    // Id of the quest the player must have completed before anything spawns; empty for none.
    std::string prerequisiteForSpawn;
    // Enemy templates of a new batch's members, taken in turn.
    std::vector<std::string> characterTemplates;
    engine::Ref<PlayerAttackComponent> attackComponent;

    void init();
    // The crowd is set up when the scene starts its spawner.
    void start() override { init(); }
    void createNewBatch();
    void reCreateCharacters();
    void store(EnemyAttackComponent& member);
    EnemyAttackComponent* spawnMember(std::string_view templateName, const glm::vec3& position);
    static void rollStats(int level, EnemyAttackComponent& member, bool rollLife, float factor = 1.0f);
    void destroySpawned();

    // The spawner of the scene: on the object named after the scene followed by "SpawnManager".
    static SpawnManager* ofScene(std::string_view sceneName);

    static void describe(engine::Schema<SpawnManager>& s) {
        s.field("amountOfTimeBeforeReset", &SpawnManager::amountOfTimeBeforeReset)
            .field("numberOfCharactersToSpawn", &SpawnManager::numberOfCharactersToSpawn)
            .field("spawnUsingRandomRange", &SpawnManager::spawnUsingRandomRange)
            .field("prerequisiteForSpawn", &SpawnManager::prerequisiteForSpawn)
            .field("characterTemplates", &SpawnManager::characterTemplates);
    }

private:
    std::vector<glm::vec3> childPositions(std::string_view tag) const;
    int playerLevel() const;
};

} // namespace game
