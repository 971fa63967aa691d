#include "quests/scene/GenericQuest.h"

#include "combat/BreakableProp.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "economy/StoreUI.h"
#include "economy/StoreUIItemSet.h"
#include "quests/scene/QuestGiver.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Random.h>
#include <engine/Transform.h>
#include <engine/world/Media.h>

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
    Quest::initializeQuest();
}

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
    body->setCharacterSettings(characterSettings);
    body->loadCharacterSettings();
}

} // namespace game
