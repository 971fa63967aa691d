/*
 * Enters shipped and hand-registered scenes and checks what their set-up does to the player, the
 * carried items and the statics of the run. A scene's set-up is reached through
 * QuestInitializer::instance, cast to the expected type where a test needs more than the base
 * class offers. Server traffic is played by hand: a test fills a gs::Object and passes it straight
 * to the callback. Much of the state is static and outlives a scene, so a test sets it before
 * entering, and the fixture puts several values back afterwards.
 */
#include "SceneFixture.h"

#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "core/InfirmaryInitializer.h"
#include "core/SceneInitializers.h"
#include "combat/ChainedWeapon.h"
#include "items/ItemClasses.h"
#include "items/VorlikItem.h"
#include "quests/NewQuest.h"
#include "ui/Map.h"
#include "world/housing/OwnedHomeQuestInitializer.h"

#include <engine/GameObject.h>
#include <engine/Scene.h>
#include <engine/Transform.h>
#include <gswire/Value.h>
#include <l10n/Localization.h>

#include <nlohmann/json.hpp>

using game::PlayerAttackComponent;
using game::QuestInitializer;
using game::ZELUtil;
using scenetest::expectNear;

namespace {

// A carried item that notes where it was put and taken from, and whether its scene still stood then.
class NotingItem : public game::VorlikItem {
public:
    // The base version is not called, so this override records the call and moves nothing itself.
    // The scene's name is copied during the call, because afterwards the active scene may be
    // another one; with no active scene an empty name is stored.
    void attachTo(engine::Transform& character) override {
        attachedTo.push_back(&character);
        attachedWhileIn.push_back(engine().scenes().activeScene() ? engine().scenes().activeScene()->name() : "");
    }
    void detachFrom(engine::Transform& character) override { detachedFrom.push_back(&character); }
    // The transforms are kept to compare addresses. Entry i of attachedWhileIn belongs to entry i
    // of attachedTo, since one call pushes both.
    std::vector<engine::Transform*> attachedTo, detachedFrom;
    std::vector<std::string> attachedWhileIn;
};

// Adds scene and weapon helpers to the engine fixture and restores three statics at the end of a
// test. The travel hook must go because one test installs a lambda that refers to its own local
// vector, which is gone once the test body returns.
class SetUp : public scenetest::SceneTest {
protected:
    ~SetUp() override {
        game::NetworkCore::loadLevel = nullptr;
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        game::NACManager::maxNumberOfNormalNACs = normalNACs;
    }
    // Initialised after the base constructor and before the test body, so it holds the limit from
    // before a test lowers it.
    const int normalNACs = game::NACManager::maxNumberOfNormalNACs;
    // A scene made of one set-up of that type with those settings and one door.
    void registerScene(const std::string& name, const std::string& setupType, nlohmann::json fields) {
        // The number of braces decides the shape: nlohmann makes an object of a list whose
        // elements are all pairs starting with a string, and an array of other lists. Dropping a
        // layer can turn the components or children array into an object.
        nlohmann::json description = {
            {"objects",
             {{{"name", "QuestInitializer"}, {"components", {{{"type", setupType}, {"fields", fields}}}}},
              {{"name", "Door"},
               {"tag", "Portal"},
               {"components", {{{"type", "Portal"}, {"fields", {{"levelToGoTo", "BD_HomeBase"}}}}}},
               {"children", {{{"name", "landingSpot"}, {"position", {0, 0, 4}}}}}}}}};
        // The description is captured by copy, as the callback runs at each later load, long after
        // this function has returned.
        eng.scenes().registerScene(name, [description](engine::Scene& scene) {
            engine::buildSceneFromJson(description, scene, engine::Engine::current());
        });
    }
    // A carried weapon of that class, in the player's hand.
    template <class W>
    W& holdWeapon() {
        // The weapon is put straight into currentWeapon without a pick-up, so this helper adds
        // nothing to the item list. The caller destroys the object and resets the reference when
        // done.
        auto& object = eng.createObject("Gun", &player->transform());
        W& weapon = object.addComponent<W>();
        player->currentWeapon = &weapon;
        return weapon;
    }
    // Returns copies in the order of the history, so back() is the last matching line, and
    // clearing the history does not touch a result already taken.
    std::vector<std::string> gameLines() const {
        std::vector<std::string> out;
        for (const std::string& l : ZELUtil::getInstance()->hudTextHistory)
            if (l.find("[GAME]") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(SetUp, RangedWeaponsAreBaggedOnlyWhereTheSceneForbidsThem) {
    struct Case { const char* zone; bool ranged; bool bagged; };
    // Only a ranged weapon in a zone spelled exactly X is bagged. The lower-case x, N and the
    // empty zone leave it in the hand, and the last row shows that a melee weapon stays even in X.
    const Case cases[] = {{"X", true, true}, {"N", true, false}, {"", true, false}, {"x", true, false}, {"X", false, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("zone '") + c.zone + (c.ranged ? "' ranged" : "' melee"));
        // Names run from Zone1 to Zone5, so each row enters a scene with its own zone setting.
        const std::string scene = "Zone" + std::to_string(++n);
        registerScene(scene, "QuestInitializer", {{"isRWZone", c.zone}});
        game::Weapon& weapon = c.ranged ? static_cast<game::Weapon&>(holdWeapon<game::RangedWeapon>())
                                        : holdWeapon<game::Weapon>();
        enter(scene);
        EXPECT_EQ(player->currentWeapon.get() == nullptr, c.bagged);
        // Bagged: hidden on its layer, off the hand.
        EXPECT_EQ(eng.layers().layerToName(weapon.gameObject().layer()) == "hidden", c.bagged);
        EXPECT_EQ(weapon.transform().parent() == nullptr, c.bagged);
        // This answer depends on the zone alone: it is false in the last row too, although the
        // melee weapon there is kept.
        EXPECT_EQ(game::RangedWeapon::mayBeUsedHere(), std::string(c.zone) != "X");
        // A bagged weapon no longer hangs under the player, so it is destroyed by its own object,
        // and the hand is emptied for the next row.
        eng.destroy(&weapon.gameObject());
        player->currentWeapon.reset();
    }
}

TEST_F(SetUp, CarriedItemsLeaveThePlayerAtSetUpGoBackOnBeforeTheSceneGoesAndTheCameraLooksThePlayersWay) {
    nlohmann::json description = {
        {"objects",
         {{{"name", "QuestInitializer"}, {"components", {{{"type", "QuestInitializer"}}}}},
          {{"name", "Door"},
           {"tag", "Portal"},
           {"components", {{{"type", "Portal"}, {"fields", {{"portalId", 3}}}}}},
           {"children", {{{"name", "landingSpot"}, {"position", {0, 0, 4}}, {"euler", {0, 90, 0}}}}}}}}};
    eng.scenes().registerScene("Turned", [description](engine::Scene& scene) {
        engine::buildSceneFromJson(description, scene, engine::Engine::current());
    });
    auto& hidden = eng.createObject("Bag", &player->transform());
    hidden.setActive(false);
    NotingItem& item = hidden.addComponent<NotingItem>();
    player->itemList.emplace_back(&item);
    auto& pivot = eng.createObject("CameraPivot", &player->transform());
    pivot.transform().setLocalEulerAngles({0, 45, 0});   // left looking aside
    player->cameraPivot = &pivot;
    // Matches the door's portalId. That door's landing spot is turned 90 degrees about y, which
    // makes forward (1, 0, 0); the pivot must end up looking that way although it started at 45
    // degrees.
    ZELUtil::previousPortalId = 3;
    enter("Turned");
    ASSERT_EQ(item.detachedFrom.size(), 1u);
    EXPECT_EQ(item.detachedFrom[0], &player->transform());
    EXPECT_TRUE(item.attachedTo.empty());
    const glm::vec3 looks = pivot.transform().forward();
    EXPECT_NEAR(looks.x, 1, 1e-4);
    EXPECT_NEAR(looks.z, 0, 1e-4);
    // Any load that replaces the scene, not only the player's own travel, puts the items back on first.
    eng.scenes().registerScene("Elsewhere", [](engine::Scene&) {});
    enter("Elsewhere");
    ASSERT_EQ(item.attachedTo.size(), 1u);
    EXPECT_EQ(item.attachedTo[0], &player->transform());
    // The old scene's name proves the order: the item was back on the player while Turned was
    // still active.
    EXPECT_EQ(item.attachedWhileIn[0], "Turned");
    // A scene without a set-up leaves them on the player; the next load puts them on again, which changes nothing.
    enter("Start");
    ASSERT_EQ(item.attachedTo.size(), 2u);
    EXPECT_EQ(item.attachedWhileIn[1], "Elsewhere");
    // Still 1, because neither Elsewhere nor Start holds a set-up that would take the item off
    // again.
    EXPECT_EQ(item.detachedFrom.size(), 1u);
}

TEST_F(SetUp, BaggedItemsAndAChainedWeaponComeThroughAnySceneChange) {
    registerScene("First", "QuestInitializer", nlohmann::json::object());
    registerScene("Second", "QuestInitializer", nlohmann::json::object());
    enter("First");
    auto* star = dynamic_cast<game::ThrowingWeapon*>(game::instantiateItem("ThrowingStar"));
    auto* chucks = dynamic_cast<game::Weapon*>(game::instantiateItem("Nunchucks"));
    ASSERT_TRUE(star && chucks);
    // Lifts the capacity limit for these two pick-ups; the flag is static and is switched back
    // right after them.
    game::VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(star->pickUp(*player));
    ASSERT_TRUE(chucks->pickUp(*player));
    game::VorlikItem::ignoreCapacity = false;
    ASSERT_TRUE(star->placeInBag(true));
    ASSERT_TRUE(chucks->placeInBag(true));
    // This value identifies the weapon across the rebuild: the object found later is a new one,
    // yet must still read 33.
    chucks->setLife(33);
    // The Ref is tested before star is used again, since a raw pointer cannot show whether its
    // object outlived the load.
    engine::Ref<game::VorlikItem> keptStar(star);
    // Bagged items lie in the scene, off the player; a load straight through the scene manager.
    ASSERT_EQ(star->transform().parent(), nullptr);
    enter("Second");
    ASSERT_TRUE(keptStar);
    EXPECT_TRUE(player->holdsItem(*star));
    EXPECT_EQ(star->transform().parent(), nullptr);  // off the player again in the new scene
    // The chained weapon is looked up only after these frames, because it is rebuilt after the
    // detach, whereas the star stays the same object throughout.
    eng.runFor(1.2, 0.05);
    const auto chained = player->getItemsOfType<game::ChainedWeapon>();
    ASSERT_EQ(chained.size(), 1u);
    // From the load on, chucks serves as an address to compare and is not dereferenced.
    EXPECT_NE(chained[0], chucks);  // rebuilt from its record after the detach
    EXPECT_FALSE(chained[0]->isEquipped());
    EXPECT_EQ(chained[0]->getLife(), 33);
    enter("First");
    EXPECT_TRUE(keptStar);
    // A second change must not leave an extra copy beside the rebuilt weapon.
    ASSERT_EQ(player->getItemsOfType<game::ChainedWeapon>().size(), 1u);
}

TEST_F(SetUp, WorldMapIsKeptAndHidden) {
    enter("BD_HomeBase");
    game::Map* map = QuestInitializer::instance->map.get();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->gameObject().activeSelf());
    // The lookup by root path finds nothing, so the set-up's own reference is the way to reach the
    // hidden map.
    EXPECT_EQ(eng.find("/map"), nullptr);
}

TEST_F(SetUp, NearestOtherPlayersKeepFullDetail) {
    game::NACManager::maxNumberOfNormalNACs = 2;  // the registry takes its budget once
    enter("BD_HomeBase");
    std::vector<game::NetworkAttackComponent*> others;
    // With a budget of 2, the players at 5 and 20 units must end in full detail and the one at 40
    // in reduced detail. The list is not sorted by distance, so picking the first two added would
    // fail.
    for (float d : {40.0f, 5.0f, 20.0f}) {
        auto& object = eng.createObject("networkPlayer");
        auto& other = object.addComponent<game::NetworkAttackComponent>();
        other.nickName = "p" + std::to_string(int(d));
        other.forceLOD = d < 10;   // the wrong way round, to be put right
        object.transform().setPosition(playerPos() + glm::vec3(d, 0, 0));
        player->getNACManager()->addPlayer(other);
        others.push_back(&other);
    }
    QuestInitializer::instance->initPlayer();
    EXPECT_TRUE(others[0]->forceLOD);
    EXPECT_FALSE(others[1]->forceLOD);
    EXPECT_FALSE(others[2]->forceLOD);
}

TEST_F(SetUp, ServerQuestOfTheSceneGetsUnderWayAtLogin) {
    struct Case { const char* location; game::NewQuest::State after; };
    // The quest set in the entered scene goes to DURING and its storyIndex drops from 3 to 0. The
    // one set in Arena keeps both its state and its 3.
    for (const Case c : {Case{"BD_HomeBase", game::NewQuest::State::DURING}, Case{"Arena", game::NewQuest::State::ACCEPTED}}) {
        SCOPED_TRACE(c.location);
        enter("BD_HomeBase");
        auto& quest = eng.createObject("Quest").addComponent<game::NewQuest>();
        quest.state = game::NewQuest::State::ACCEPTED;
        quest.location = c.location;
        quest.storyIndex = 3;
        QuestInitializer::instance->onLoginSucceed();
        EXPECT_EQ(quest.state, c.after);
        EXPECT_EQ(quest.storyIndex, c.after == game::NewQuest::State::DURING ? 0 : 3);
    }
}

TEST_F(SetUp, OnlyLaterLoginsSaveThePlayer) {
    enter("BD_HomeBase");
    QuestInitializer::instance->onLoginSucceed();
    eng.step();
    // logCount searches everything captured so far, so the zero has to be checked before the
    // second login writes its line.
    EXPECT_EQ(logCount("wait for connection to save..."), 0);
    enter("Clubhouse");
    QuestInitializer::instance->onLoginSucceed();
    eng.step();
    EXPECT_GE(logCount("wait for connection to save..."), 1);   // the save is under way, waiting for the hub
}

TEST_F(SetUp, HomesAndTheInfirmaryRunNoCountDownAndHomesKeepFurnitureNames) {
    struct Case { const char* scene; bool countDown; const char* named; };
    // A building and a suite skip the countdown; an id-less home keeps it.
    const Case cases[] = {{"BD_HomeBase", true, "Chest_1"}, {"BD_VrkInfirmary", false, "Bed_1"}, {"Suite01", true, "Sofa_3"},
                          {"ST_13a", false, "Locker"},       {"BD_7", false, "ToSuite1"}};
    game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_VrkInfirmary";  // already the home base: no new-spawn line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Lines of the previous row's countdown would otherwise make a scene without one look as
        // if it had run it.
        ZELUtil::getInstance()->hudTextHistory.clear();
        enter(c.scene);
        EXPECT_NE(eng.find(c.named), nullptr);
        QuestInitializer::instance->onLoginSucceed();
        eng.runFor(7.0);
        // The flag is static. The first row leaves it true and the second expects false, so
        // entering a scene must also clear it.
        EXPECT_EQ(QuestInitializer::invincibleCountDownOver, c.countDown);
        EXPECT_EQ(gameLines().empty(), !c.countDown);
    }
}

TEST_F(SetUp, HomeVisitorFollowsOnlyTheOwnersLayout) {
    // Set before entering, as the suite reports this id as its home.
    PlayerAttackComponent::currentSuiteId = "hall-7";
    enter("ST_13a");
    auto* suite = dynamic_cast<game::SuiteInitializer*>(QuestInitializer::instance.get());
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->getHomeId(), "hall-7");
    enter("Suite01");
    auto* home = dynamic_cast<game::OwnedHomeQuestInitializer*>(QuestInitializer::instance.get());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getHomeId(), std::nullopt);   // an id-less home is bought in the house store
    EXPECT_FALSE(home->canChangeHome());   // not in the own home's room
    // A furniture update carrying one chair and naming its sender. This home has no owner to match
    // that name, so the whole layout is ignored: the text stays empty and no piece is made.
    gs::Object message;
    message.putShort("a", game::NetworkCore::ACTION_UPDATE_FURNITURE).putText("playerName", "owner");
    message.putBytes("furnituresString", game::NetworkCore::stringToBytes("Chair,1.5,0,-2.25,0,0.7071068,0,0.7071068"));
    home->onServerData(message);
    // An id-less home's owner is the one its room is named after; outside a room nobody is.
    EXPECT_EQ(home->layoutText, "");
    EXPECT_EQ(home->currentPieces().size(), 0u);   // the scene's own chair is no owned piece
}

TEST_F(SetUp, AvatarRoomGoesOnlineWithoutPlacingThePlayer) {
    // Coordinates away from the origin, so finding them unchanged shows that the set-up did not
    // place the player.
    player->movingTransform().setPosition({7, 8, 9});
    // Switched off first, so that the true below is the set-up's doing; the fixture does the same
    // for enableNetworking.
    ZELUtil::inputable = false;
    enter("CharacterRoom");
    EXPECT_TRUE(game::GameStart::enableNetworking);
    EXPECT_TRUE(ZELUtil::inputable);
    EXPECT_FALSE(PlayerAttackComponent::allowMoving);   // the player set-up of other scenes does not run
    expectNear(playerPos(), {7, 8, 9});
    EXPECT_EQ(player->currentLevel, "CharacterRoom");
}

TEST_F(SetUp, TournamentWaitsInPeaceCountingDownByTwo) {
    // The localization object is shared by the process, so it is emptied before the test and again
    // at its end to keep this text out of other tests.
    auto& loc = l10n::Localization::shared();
    loc.clear();
    loc.addEntries("EN", {{"waitForMatchToStart", "Match in __9888272__"}});
    loc.setLanguage("EN");
    enter("TournamentRink");
    auto* ring = dynamic_cast<game::TournamentInitializer*>(QuestInitializer::instance.get());
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(QuestInitializer::noFoodAllowed);
    EXPECT_FALSE(player->isCanAttack);
    EXPECT_TRUE(player->isInPeaceArea);

    ring->onLoginReady();
    EXPECT_EQ(ring->waitCount, 28);
    gs::Object notYet;
    notYet.putBool("status", false);
    ring->onMatchStartAnswer(notYet);
    ASSERT_FALSE(gameLines().empty());
    EXPECT_NE(gameLines().back().find("Match in 28"), std::string::npos) << gameLines().back();
    // The line shows the count before it is lowered: this answer writes 28 and leaves 26.
    EXPECT_EQ(ring->waitCount, 26);
    // Thirteen calls bring 26 down to 0 in steps of 2; the other seven check that it stops there
    // instead of going negative.
    for (int i = 0; i < 20; ++i) ring->waitForMatch();
    EXPECT_EQ(ring->waitCount, 0);

    gs::Object started;
    started.putBool("status", true);
    ring->onMatchStartAnswer(started);
    EXPECT_TRUE(ring->matchStarted);
    ring->waitForMatch();
    EXPECT_EQ(ring->waitCount, 0);
    loc.clear();
}

TEST_F(SetUp, TournamentRingAnswersMoveTheParticipant) {
    enter("TournamentRink");
    auto* ring = dynamic_cast<game::TournamentInitializer*>(QuestInitializer::instance.get());
    ASSERT_NE(ring, nullptr);
    struct Case { int status; glm::vec3 at; bool attack; };
    // Statuses 1 and 2 put the player at x -5 and 5, ready to attack. The others tried, 0, 7 and
    // -1, lead to the spot at (0, 4, -20) with attacking off and peace on. Status 2 comes back
    // after 7 to show that a waiting player can still be called in. The last row is -1, so the
    // repeat after the loop meets an unchanged spot.
    const Case cases[] = {
        {1, {-5, 3, 0}, true}, {2, {5, 3, 0}, true}, {0, {0, 4, -20}, false}, {7, {0, 4, -20}, false},
        {2, {5, 3, 0}, true}, {-1, {0, 4, -20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        gs::Object answer;
        answer.putInt("status", c.status);
        ring->onRingAnswer(answer);
        expectNear(playerPos(), c.at);
        EXPECT_EQ(player->isCanAttack, c.attack);
        EXPECT_EQ(player->isInPeaceArea, !c.attack);
    }
    // The same spot again does not move the player back onto it.
    player->movingTransform().setPosition({1, 3, 1});
    gs::Object again;
    again.putInt("status", -1);
    ring->onRingAnswer(again);
    expectNear(playerPos(), {1, 3, 1});
}

TEST_F(SetUp, DuelRolesFromTheRoomName) {
    using R = game::DuelInitializer::Role;
    struct Case { const char* room; R role; };
    // Names are compared whole, so bobby does not pass for bob. The first name is FighterA and the
    // second FighterB; when both are bob, the first place wins. The role comes from the strings
    // alone, so no scene is entered.
    const Case cases[] = {
        {"FightRink_bob_carl", R::FighterA}, {"FightRink_carl_bob", R::FighterB}, {"FightRink_bob_bob", R::FighterA},
        {"FightRink_bobby_carl", R::Spectator}, {"FightRink_carl_bobby", R::Spectator}, {"FightRink_carl_dave", R::Spectator},
    };
    for (const Case& c : cases) EXPECT_EQ(game::DuelInitializer::roleIn(c.room, "bob"), c.role) << c.room;
}

TEST_F(SetUp, DuelCalledOffSendsThePlayerHomeUnlessTheRinkWasLeft) {
    std::vector<std::string> travels;
    // Notes the destination instead of travelling, so the rink stays the active scene after the
    // player is sent home.
    game::NetworkCore::loadLevel = [&](std::string_view scene) { travels.emplace_back(scene); };
    game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_VrkInfirmary";
    gs::Object off;
    off.putInt("res", -1);

    enter("FightRink");
    auto* rink = dynamic_cast<game::DuelInitializer*>(QuestInitializer::instance.get());
    ASSERT_NE(rink, nullptr);
    rink->onShowUpAnswer(off);
    eng.runFor(0.8);
    EXPECT_TRUE(travels.empty());   // a second after the answer
    // Brings the time since the answer to 1.2 seconds, past the delay of one second that 0.8 had
    // not reached.
    eng.runFor(0.4);
    ASSERT_EQ(travels.size(), 1u);
    EXPECT_EQ(travels[0], "BD_VrkInfirmary");
    EXPECT_EQ(game::GameStart::onlineMap, "BD_VrkInfirmary");

    // Entered afresh to get a new set-up that has not yet had an answer.
    enter("FightRink");
    dynamic_cast<game::DuelInitializer*>(QuestInitializer::instance.get())->onShowUpAnswer(off);
    // Leaving before the delay is over must cancel the journey: two seconds later the list still
    // holds just the one entry from the first half.
    enter("BD_HomeBase");
    eng.runFor(2.0);
    EXPECT_EQ(travels.size(), 1u);
}

} // namespace
