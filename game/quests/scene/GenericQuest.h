#pragma once
// The kill quests built from the server's quest lists, and the factory that builds them.

#include "core/AssetJson.h"
#include "economy/StoreUIItemSet.h"
#include "quests/Quest.h"

#include <engine/Engine.h>
#include <engine/world/Media.h>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class QuestGiver;
class StoreUI;

class GenericQuest : public Quest {
public:
    static constexpr int DEFAULT_SPAWN_WINDOW = 15;
    static constexpr const char* GIVER_BONE = "Armature/mainBone";
    // A writer's count of one kind is held to this.
    static constexpr std::int32_t MAX_ENEMIES_OF_A_KIND = 50;

    std::int32_t boyCount = 0;
    std::int32_t girlCount = 0;
    std::int32_t manCount = 0;
    std::int32_t womanCount = 0;
    std::int32_t zombieCount = 0;
    std::string onlyForThisScene;
    glm::vec3 giverPosition{0.0f};
    std::shared_ptr<engine::Mesh> giverMesh;
    engine::Ref<Quest> prerequisite;
    std::int32_t enemyMinStrength = 1;
    std::int32_t enemyMaxStrength = 1;
    engine::Ref<StoreUI> rewardStore;
    engine::Ref<StoreUIItemSet> itemSet;
    // Quest enemies alive at once.
    std::int32_t spawnWindow = DEFAULT_SPAWN_WINDOW;
    // Spawned and not yet beaten.
    std::int32_t questObjectsSpawned = 0;

    // The enemy template of each kind of the counts, in the counts' order: boys, girls, men, women, zombies.
    static constexpr const char* ENEMY_TEMPLATES[] = {"QuestBoy", "QuestGirl", "QuestMan", "QuestWoman", "Zombie"};

    // Brings in the next batch of the quest's enemies, at most spawnWindow at once: each a quest object
    // done by its death, its strength drawn from the quest's band.
    void initQuestObjects() override;
    void onQuestObjectDone(bool keepGoing) override;
    void initializeQuest() override;
    // A finished generic quest joins the player's completed list of its kind (saved with the player).
    void onQuestCompleted() override;
    // Dresses the giver: the body mesh at the giver's main bone.
    virtual void applyGiverLook(QuestGiver& giver);

    static void describe(engine::Schema<GenericQuest>& s) { describeGeneric(s); }

protected:
    // Enemy templates still to bring in, in spawning order.
    std::vector<std::string> toSpawn;
    std::size_t nextSpawnSpot = 0;

    template <class T>
    static void describeGeneric(engine::Schema<T>& s) {
        s.template inherit<Quest>()
            .field("boyCount", &GenericQuest::boyCount)
            .field("girlCount", &GenericQuest::girlCount)
            .field("manCount", &GenericQuest::manCount)
            .field("womanCount", &GenericQuest::womanCount)
            .field("zombieCount", &GenericQuest::zombieCount)
            .field("onlyForThisScene", &GenericQuest::onlyForThisScene)
            .field("giverMesh", &GenericQuest::giverMesh)
            .field("prerequisite", &GenericQuest::prerequisite)
            .field("enemyMinStrength", &GenericQuest::enemyMinStrength)
            .field("enemyMaxStrength", &GenericQuest::enemyMaxStrength)
            .field("itemSet", &GenericQuest::itemSet)
            .field("spawnWindow", &GenericQuest::spawnWindow);
    }
};

// A quest of the arcade: a riddle for a story and a random body when its template names none.
class ArcadeQuest : public GenericQuest {
public:
    static constexpr int RIDDLES = 10;
    void applyGiverLook(QuestGiver& giver) override;
    static void describe(engine::Schema<ArcadeQuest>& s) { describeGeneric(s); }
};

// A quest a player wrote (or an official one of the same form).
class UserCreatedQuest : public GenericQuest {
public:
    static constexpr const char* TEMPLATE = "UserCreatedQuest";
    std::string characterSettings;
    bool isApproved = true;

    // The giver wears the writer's look.
    void applyGiverLook(QuestGiver& giver) override;

    static void describe(engine::Schema<UserCreatedQuest>& s) {
        describeGeneric(s);
        s.field("characterSettings", &UserCreatedQuest::characterSettings).field("isApproved", &UserCreatedQuest::isApproved);
    }
};

class QuestFactory {
public:
    static constexpr int STEEPER_BAND_FROM_LEVEL = 7;

    // The enemy strength band for a player of that level.
    static std::pair<int, int> strengthBand(int playerLevel);

    // One quest for each entry of the parallel arrays, in their order, named kind_level_id. Entries past the
    // end of a shorter array are left out with a warning.
    static std::vector<UserCreatedQuest*> buildQuests(bool approved, engine::Transform* parent, bool official,
                                                      const std::vector<int>& levels, const std::vector<int>& ids,
                                                      const std::vector<std::string>& names,
                                                      const std::vector<int>& boyCounts,
                                                      const std::vector<int>& girlCounts,
                                                      const std::vector<int>& manCounts,
                                                      const std::vector<int>& womanCounts,
                                                      const std::vector<int>& zombieCounts,
                                                      const std::vector<std::string>& locations,
                                                      const std::vector<std::string>& storyTexts,
                                                      const std::vector<std::string>& characterSettings);
};

} // namespace game
