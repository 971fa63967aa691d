/*
 * Runs kill quests: five enemy counts become a list of template names, which are fielded in
 * batches until none is left and the quest completes. initializeQuest fills toSpawn and
 * objectCount, initQuestObjects moves names from the list onto the field, and onQuestObjectDone
 * counts the beaten and calls for the next batch or for completion. objectCount covers enemies
 * waiting and fielded, questObjectsSpawned just the fielded. The applyGiverLook versions dress the
 * giver for plain, arcade and player-written quests.
 */
#include "quests/scene/GenericQuest.h"

#include "combat/BreakableProp.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "economy/StoreUI.h"
#include "economy/StoreUIItemSet.h"
#include "quests/scene/QuestGiver.h"
#include "quests/scene/QuestObject.h"
#include "player/PlayerAttackComponent.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "actors/NPCAttackComponent.h"
#include "actors/SpawnManager.h"
#include "actors/TemplateKinds.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Random.h>
#include <engine/Transform.h>
#include <engine/world/Media.h>

#include <algorithm>
#include <iterator>

namespace game {

void GenericQuest::initializeQuest() {
    // The store stays inactive: it is the source of the reward, not a screen the player sees.
    engine::GameObject& holder = engine().createObject("rewardStore", &transform());
    holder.setActive(false);
    StoreUI& store = holder.addComponent<StoreUI>();
    if (StoreUIItemSet* set = itemSet.get()) store.itemList = set->getItems();
    if (StoreUI* old = rewardStore.get()) engine().destroy(&old->gameObject());
    rewardStore = &store;
    if (QuestInitializer* setup = ZELUtil::findOrCreate<QuestInitializer>("QuestInitializer"))
        spawnWindow = setup->maxQuestObjectsToSpawnAtOnce;
    objectCount = 0;
    questObjectsSpawned = 0;
    toSpawn.clear();
    nextSpawnSpot = 0;
    // The order must match ENEMY_TEMPLATES, as one index reads both. Counts are held to 0..50: 2
    // boys, -3 girls and 80 zombies list 2 QuestBoy, no QuestGirl and 50 Zombie, so objectCount is
    // 52.
    const std::int32_t counts[] = {boyCount, girlCount, manCount, womanCount, zombieCount};
    for (std::size_t kind = 0; kind < std::size(counts); ++kind)
        for (std::int32_t i = 0; i < std::clamp(counts[kind], 0, MAX_ENEMIES_OF_A_KIND); ++i)
            toSpawn.emplace_back(ENEMY_TEMPLATES[kind]);
    objectCount = static_cast<std::int32_t>(toSpawn.size());
    Quest::initializeQuest();
}

void GenericQuest::initQuestObjects() {
    std::vector<glm::vec3> spots;
    for (engine::GameObject* spot : engine().findAllWithTag(SpawnManager::SPAWN_SPOT_TAG)) spots.push_back(spot->transform().position());
    engine::Random& random = engine().random();
    // Puts a reversed band in order. The integer range below excludes its upper end, so with the +
    // 1 a band of 3 to 5 draws 3, 4 or 5.
    const int low = std::min(enemyMinStrength, enemyMaxStrength), high = std::max(enemyMinStrength, enemyMaxStrength);
    // The window is taken as at least 1, so waiting enemies cannot be stuck. With 40 enemies and a
    // window of 15 the batches are 15, 15 and 10.
    while (!toSpawn.empty() && questObjectsSpawned < std::max(spawnWindow, 1)) {
        const std::string name = toSpawn.front();
        toSpawn.erase(toSpawn.begin());
        auto* enemy = instantiateOfKind<EnemyAttackComponent>(name, "quest enemy");
        if (!enemy) {
            // A missing template must not hold the quest open for ever.
            if (objectCount > 0) --objectCount;
            continue;
        }
        // nextSpawnSpot lives on between batches: with 4 spots the fifth enemy returns to the
        // first spot, and a later batch carries on from there. Without spots, enemies appear near
        // the recorded giver position.
        const glm::vec3 at = spots.empty() ? giverPosition + glm::vec3(random.range(-8.0f, 8.0f), 0.0f, random.range(4.0f, 12.0f))
                                           : spots[nextSpawnSpot++ % spots.size()];
        enemy->transform().setPosition(at);
        // The band is a level: an enemy of it is as strong and as hardy as a crowd member of that level,
        // not as hardy as its template's default life, which is a grown fighter's.
        const int level = random.range(low, high + 1);
        enemy->setStrength(static_cast<float>(level));
        enemy->setMaxLife(NPCAttackComponent::lifeAtLevel(level));
        enemy->setLife(enemy->getMaxLife());
        enemy->isEnemyWithPlayer = true;
        NetworkedAI::addNetworkedAI({}, *enemy);
        auto* object = enemy->getComponent<QuestObject>();
        if (!object) object = &enemy->gameObject().addComponent<QuestObject>();
        object->completeByDeath = true;
        object->canTalkWhenMeet = false;
        object->quest = engine::Ref<Quest>(this);
        object->init();
        ++questObjectsSpawned;
        engine::Log::info(gameObject().name() + " spawned " + name + ", " + std::to_string(questObjectsSpawned) + " on the field");
    }
    // Nothing (left) to beat: nothing holds the quest open.
    if (objectCount == 0 && !completed) onQuestCompleted();
}

// A batch is beaten whole before more come: of 40 enemies in batches of 15, the 15th one done
// leaves objectCount at 25 and questObjectsSpawned at 0, which brings the next batch. With
// keepGoing just the counts change.
void GenericQuest::onQuestObjectDone(bool keepGoing) {
    if (objectCount > 0) {
        --objectCount;
        --questObjectsSpawned;
    }
    const std::string& name = gameObject().name();
    engine::Log::info(name + " quest objectCount: " + std::to_string(objectCount));
    engine::Log::info(name + " questObjectsSpawned count: " + std::to_string(questObjectsSpawned));
    if (keepGoing) return;
    if (objectCount == 0) {
        onQuestCompleted();
        return;
    }
    // The batch on the field is beaten: the place where a spawning subclass brings the next one.
    if (questObjectsSpawned == 0) initQuestObjects();
}

void GenericQuest::onQuestCompleted() {
    // Read before the base call, so it tells the state on entry; a repeated completion still
    // reaches the base but is not recorded with the player again.
    const bool first = !completed;
    Quest::onQuestCompleted();
    if (!first) return;
    PlayerAttackComponent* p = player.get();
    if (!p) p = ZELUtil::getPlayer(true);
    if (p) p->markQuestCompleted(*this);
}

void GenericQuest::applyGiverLook(QuestGiver& giver) {
    engine::Transform* bone = giver.transform().find(GIVER_BONE);
    auto* skin = bone ? bone->gameObject().getComponent<engine::SkinnedMeshRenderer>() : nullptr;
    if (!skin) {
        engine::Log::warning(giver.gameObject().name() + " has no " + GIVER_BONE + " body to dress");
        return;
    }
    skin->setSharedMesh(giverMesh);
}

void ArcadeQuest::applyGiverLook(QuestGiver& giver) {
    // Text and mesh are drawn where none is set and then kept in the quest, so dressing the giver
    // again changes neither. Riddles run from arcQ1 to arcQ10, as the upper bound is excluded.
    if (storyTexts.empty())
        storyTexts = {"arcQ" + std::to_string(engine().random().range(1, RIDDLES + 1)), "arcA1"};
    if (!giverMesh) {
        ZELUtil* util = ZELUtil::getInstance();
        if (util && !util->APCMeshes.empty())
            giverMesh = util->APCMeshes[engine().random().range(0, static_cast<int>(util->APCMeshes.size()))];
    }
    GenericQuest::applyGiverLook(giver);
}

void UserCreatedQuest::applyGiverLook(QuestGiver& giver) {
    auto* body = giver.getComponent<BreakableProp>();
    if (!body) body = giver.gameObject().getComponentInChildren<BreakableProp>(true);
    if (!body) {
        engine::Log::warning(giver.gameObject().name() + " has no body to wear the writer's look");
        return;
    }
    // The settings must be in place first, since the load takes no argument.
    body->setCharacterSettings(characterSettings);
    body->loadCharacterSettings();
}

} // namespace game
