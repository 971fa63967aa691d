// The shipped places of quests: the clubhouse's givers and its talking crowd, the cellar's enemies under
// its "Crux" root and their hunt when driven here, and the episode launcher whose every episode scene leads back.

#include "SceneFixture.h"

#include "actors/NetworkedAI.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/SpawnManager.h"
#include "actors/ZELMMOItem.h"
#include "cutscenes/EpisodeClick.h"
#include "quests/Talker.h"
#include "quests/scene/QuestForInventoryTutorial.h"
#include "quests/scene/QuestGiver.h"
#include "world/Portal.h"

#include <engine/Scene.h>

namespace {

class QuestPlaces : public scenetest::SceneTest {
protected:
    // As the client does when it enters the game.
    QuestPlaces() { game::registerActorTypes(); }
};

TEST_F(QuestPlaces, TheClubhousePlacesItsGiversAndACrowdThatTalks) {
    enter("Clubhouse");
    struct Giver {
        const char* object;
        const char* firstQuest;
        const char* title;
    };
    const Giver givers[] = {{"ErrandGiver", "Errand", "Club Steward"},
                            {"LockerKeeper", "Locker Rent", "Locker Keeper"},
                            {"BagLessonGiver", "Bag Lesson", "Club Tutor"}};
    for (const Giver& g : givers) {
        SCOPED_TRACE(g.object);
        // The scene's set-up numbers its interactive objects.
        engine::GameObject* o = eng.find(std::string(g.object) + "_" + std::to_string(&g - givers + 1));
        ASSERT_NE(o, nullptr);
        auto* giver = o->getComponent<game::QuestGiver>();
        ASSERT_TRUE(giver && !giver->quests.empty() && giver->quests[0]);
        EXPECT_EQ(giver->quests[0]->gameObject().name(), g.firstQuest);
        // Its boxes read a name, not the numbered object's.
        EXPECT_EQ(giver->shownTitle(), g.title);
        EXPECT_TRUE(o->getComponent<engine::Collider>()) << "the player meets it by walking up";
    }
    EXPECT_NE(dynamic_cast<game::QuestForInventoryTutorial*>(
                  eng.find("BagLessonGiver_3")->getComponent<game::QuestGiver>()->quests[0].get()), nullptr);

    game::SpawnManager* crowd = game::SpawnManager::ofScene("Clubhouse");
    ASSERT_NE(crowd, nullptr) << "found as the scene's name followed by SpawnManager";
    ASSERT_TRUE(crowd->spawned);
    ASSERT_EQ(crowd->spawned->size(), 3u);
    for (const auto& ref : *crowd->spawned) {
        game::AttackComponent* member = ref.get();
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->gameObject().name(), "Loiterer");
        auto* talker = member->getComponent<game::Talker>();
        ASSERT_NE(talker, nullptr);
        EXPECT_TRUE(talker->begun());
        EXPECT_EQ(member->getComponent<game::NetworkedAI>(), nullptr) << "the clubhouse crowd is friendly";
    }
    ASSERT_TRUE(crowd->waypoints);
    EXPECT_EQ(crowd->waypoints->size(), 2u);
}

TEST_F(QuestPlaces, TheCellarsCrowdAreAiEnemiesAndItsCruxTakesTheOthersOnes) {
    enter("Cellar");
    ASSERT_NE(eng.find("Crux"), nullptr);
    game::SpawnManager* crowd = game::SpawnManager::ofScene("Cellar");
    ASSERT_NE(crowd, nullptr);
    ASSERT_TRUE(crowd->spawned);
    ASSERT_EQ(crowd->spawned->size(), 2u);
    for (const auto& ref : *crowd->spawned) {
        auto* member = dynamic_cast<game::EnemyAttackComponent*>(ref.get());
        ASSERT_NE(member, nullptr);
        EXPECT_TRUE(member->isEnemyWithPlayer);
        EXPECT_NE(member->networkedAI.get(), nullptr) << "a hostile member is an AI enemy the server tracks";
    }
    // An enemy another client drives is made under the root, once by its id.
    game::NetworkedAI* other = game::NetworkedAI::findOrCreate("ai-7", "Zombie");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->transform().parent(), &eng.find("Crux")->transform());
    EXPECT_EQ(game::NetworkedAI::findOrCreate("ai-7", "Zombie"), other);
}

TEST_F(QuestPlaces, EveryEpisodeTheLauncherNamesLoadsAndLeadsBackToTheClubhouse) {
    enter("EpisodeSelect");
    engine::GameObject* launcher = eng.find("Episodes");
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(launcher->getComponent<game::EpisodeClick>(), nullptr);
    std::vector<std::pair<std::string, std::string>> episodes;
    for (int n = 1; n <= 11; ++n) {
        episodes.emplace_back("openEpisode" + std::to_string(n), "Episode" + std::to_string(n) + "_1");
        episodes.emplace_back("openQYV" + std::to_string(n), "QYV" + std::to_string(n) + "_1");
    }
    for (const auto& [message, scene] : episodes) {
        SCOPED_TRACE(scene);
        enter("EpisodeSelect", 1);
        // The launcher's button sends its message to the launcher.
        EXPECT_NE(eng.find("EpisodeMenu/Camera/Anchor/Panel/" + message.substr(4) + "/Background"), nullptr);
        eng.find("Episodes")->sendMessage(message);
        for (int i = 0; i < 3; ++i) eng.step();
        ASSERT_NE(eng.scenes().activeScene(), nullptr);
        EXPECT_EQ(eng.scenes().activeScene()->name(), scene);
        engine::GameObject* back = eng.findWithTag("Portal");
        ASSERT_NE(back, nullptr);
        auto* portal = back->getComponent<game::Portal>();
        ASSERT_NE(portal, nullptr);
        EXPECT_EQ(portal->levelToGoTo, "Clubhouse");
        EXPECT_TRUE(back->getComponent<engine::Collider>()) << "walked into";
    }
    // The clubhouse has the door the episodes come back through.
    enter("Clubhouse");
    bool doorBack = false;
    for (engine::GameObject* o : eng.findAllWithTag("Portal")) {
        auto* p = o->getComponent<game::Portal>();
        doorBack = doorBack || (p && p->levelToGoTo == "EpisodeSelect" && p->portalId == 7);
    }
    EXPECT_TRUE(doorBack);
}

// Every door of the shipped scenes is walked through: each portal carries a trigger its player's body meets.
TEST_F(QuestPlaces, EveryDoorOfTheShippedScenesIsATriggerThePlayerWalksInto) {
    for (const char* scene : {"BD_HomeBase", "BD_Gym", "BD_VrkInfirmary", "Clubhouse", "Arena", "FightRink",
                              "TournamentRink", "Sector_00001", "Sector_00002"}) {
        SCOPED_TRACE(scene);
        enter(scene);
        int doors = 0;
        for (engine::GameObject* o : eng.findAllWithTag("Portal")) {
            if (!o->getComponent<game::Portal>()) continue;
            ++doors;
            auto* trigger = o->getComponent<engine::Collider>();
            EXPECT_TRUE(trigger && trigger->isTrigger) << o->name();
        }
        EXPECT_GT(doors, 0);
    }
}

} // namespace

namespace {

// The cellar's AI enemies, once the server names this client their driver, hunt the player they were made
// with: each runs its attack tree on the player and walks up to it.
TEST_F(QuestPlaces, TheCellarsAiEnemiesDrivenHereWalkUpToThePlayer) {
    enter("Cellar");
    game::QuestInitializer::invincibleCountDownOver = true;
    game::SpawnManager* crowd = game::SpawnManager::ofScene("Cellar");
    ASSERT_NE(crowd, nullptr);
    ASSERT_TRUE(crowd->spawned);
    std::vector<game::EnemyAttackComponent*> members;
    for (const auto& ref : *crowd->spawned)
        if (auto* m = dynamic_cast<game::EnemyAttackComponent*>(ref.get())) members.push_back(m);
    ASSERT_EQ(members.size(), 2u);
    // The player steps into the cellar, between the two spawn spots.
    const glm::vec3 at = playerPos();
    player->movingTransform().setPosition({at.x, at.y, 6});
    for (game::EnemyAttackComponent* m : members) {
        ASSERT_NE(m->networkedAI.get(), nullptr);
        EXPECT_EQ(m->getTarget(), player) << "an AI enemy is made with the local player as its target";
        m->networkedAI->setController(player->nickName);
        ASSERT_TRUE(m->hasBehaviorTree()) << "a driver runs its enemies' tree";
    }
    for (int i = 0; i < 60 * 10; ++i) eng.step(1.0 / 60);
    for (game::EnemyAttackComponent* m : members) {
        ASSERT_TRUE(m->getTree());
        EXPECT_EQ(m->getTree()->asset(), m->attackBehavior) << "the driver hunts, not wanders";
        const glm::vec3 p = m->transform().position(), q = playerPos();
        EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(q.x, q.z)), 2.5f) << "it walked up to the player";
    }
    // Another client drives one now: its tree stops here.
    members[0]->networkedAI->setController("someone else");
    EXPECT_FALSE(members[0]->hasBehaviorTree());
}

} // namespace
