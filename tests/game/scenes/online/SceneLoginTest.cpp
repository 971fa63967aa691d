// A scene's set-up against the stand-in game server on loopback: the hub it starts logs in, joins the
// scene's room, and the set-up's login steps reach the server.

#include "core/InfirmaryInitializer.h"
#include "core/LevelLoader.h"
#include "core/QuestInitializer.h"
#include "core/SceneController.h"
#include "core/SceneInitializers.h"
#include "net/GameStart.h"
#include "net/StartScreenButtons.h"
#include "player/PlayerAttackComponent.h"

#include <engine/world/Physics.h>
#include "world/AdditiveSceneTrigger.h"

#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <testsupport/HubOnLoopback.h>

using namespace std::chrono_literals;
using game::NetworkCore;
using game::PlayerAttackComponent;
using game::QuestInitializer;

namespace {

// Loads scenes from the content folder and lets the player's hub log in to a game server on
// loopback. The set-up resets the static run state, starts the server, loads an empty Start scene
// and points the player's switched-off hub at the server's port. A test then fills in onlineMap
// and the location fields and loads its scene, whose set-up starts the hub. The answers come over
// the network, so tests pump until the login, a room or a reported action shows. TearDown clears
// the static state again.
class SceneLogin : public testsupport::HubOnLoopback {
protected:
    void SetUp() override { start(NetworkCore::clientTokens().at("z")); }
    // The server is configured with serverToken, and sessionIssued decides whether bob holds a
    // session token. The order counts: the types must be registered before the Start scene brings
    // up the player, and the server must run before its port can be read.
    void start(gs::Bytes serverToken, bool sessionIssued = true) {
        HubOnLoopback::SetUp();
        startClientRun();
        game::registerStartScreenTypes();   // the player's template carries the hub
        resetLocation();
        QuestInitializer::resetRun();
        game::SceneController::resetRun();
        game::GameStart::enableNetworking = true;
        game::GameStart::loggedInUserName = "bob";
        startServer(serverConfig(std::move(serverToken)));
        if (sessionIssued) NetworkCore::setSessionToken(worldToken("bob"));  // as after bob's state load
        engine.scenes().addSceneFolder("content/scenes");
        engine.scenes().registerScene("Start", [](engine::Scene&) {});
        engine.scenes().loadScene("Start");
        player = game::ZELUtil::getPlayer();
        ASSERT_NE(player, nullptr);
        // The player's hub waits, switched off, for the scene's set-up to start it.
        hub = player->getNetworkCore();
        ASSERT_NE(hub, nullptr);
        ASSERT_FALSE(hub->enabled());
        // Set while the hub is still off, because the port must be right by the time a scene's
        // set-up starts it.
        hub->tcpPort = server->port();
        hubObjects.emplace_back(hub);
    }
    void TearDown() override {
        HubOnLoopback::TearDown();
        QuestInitializer::resetRun();
        game::SceneController::resetRun();
        resetLocation();
        game::LoaderScene::sceneToLoad.clear();
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        NetworkCore::loadLevel = nullptr;
        endClientRun();
    }
    static void resetLocation() {
        PlayerAttackComponent::clearLocation();
        PlayerAttackComponent::allowMoving = false;
    }
    std::vector<std::string> blocksReported() {
        std::vector<std::string> out;
        for (const gs::Object& o : received(NetworkCore::ACTION_SET_BLOCK_SCENE)) {
            const std::string* blk = o.getText("blk");
            // A report without a block text stays in the list as "(none)", so it still counts and
            // shows up in a failed comparison.
            out.push_back(blk ? *blk : "(none)");
        }
        return out;
    }

    PlayerAttackComponent* player = nullptr;
    NetworkCore* hub = nullptr;
};

TEST_F(SceneLogin, OutdoorBlockIsReportedAtLoginAndOnEveryBlockEntered) {
    game::GameStart::onlineMap = "OutDoor2";
    PlayerAttackComponent::currentBlockScene = "Sector_00001";
    ASSERT_TRUE(engine.scenes().loadScene("OutDoor2"));
    ASSERT_TRUE(pumpUntil([] { return NetworkCore::isLoggedIn; }, 10000ms));
    ASSERT_TRUE(pumpUntil([&] { return !blocksReported().empty(); }));
    EXPECT_EQ(blocksReported(), std::vector<std::string>{"Sector_00001"});
    EXPECT_EQ(hub->getLastJoinedRoom()->name, "OutDoor");

    engine::GameObject* next = engine.find("Sector_00002");
    ASSERT_NE(next, nullptr);
    auto* trigger = next->getComponentInChildren<game::AdditiveSceneTrigger>();
    ASSERT_NE(trigger, nullptr);
    // The trigger is called directly with the player's collider, in place of walking into the
    // sector. Entering must add one report, so the list grows from one entry to two.
    trigger->onTriggerEnter(*player->getComponent<engine::Collider>());
    ASSERT_TRUE(pumpUntil([&] { return blocksReported().size() == 2; }));
    EXPECT_EQ(blocksReported().back(), "Sector_00002");
}

TEST_F(SceneLogin, DuelFighterShowsUpOnItsSpotAndIsSentHomeWhenCalledOff) {
    game::GameStart::onlineMap = "FightRink";
    // A room asked for by name goes before the scene's own: the hub joins FightRink_bob_carl
    // although the scene is FightRink.
    player->expliciteRoomNameToGoTo = "FightRink_bob_carl";
    ASSERT_TRUE(engine.scenes().loadScene("FightRink"));
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_DUEL_SHOWUP).empty(); }, 10000ms));
    EXPECT_EQ(hub->getLastJoinedRoom()->name, "FightRink_bob_carl");
    // On its spot; the frames that ran since it was put there may have let it settle a little.
    const glm::vec3 at = player->movingTransform().position();
    EXPECT_NEAR(at.x, -6, 0.05);
    EXPECT_NEAR(at.y, 3, 0.05);
    EXPECT_TRUE(player->isCanAttack);
    EXPECT_FALSE(player->isInPeaceArea);
    EXPECT_TRUE(PlayerAttackComponent::allowMoving);

    // Called off: the rink's room is left and the home base's joined.
    game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
    NetworkCore::loadLevel = [this](std::string_view scene) { engine.scenes().loadScene(scene); };   // no bundles here
    auto* rink = dynamic_cast<game::DuelInitializer*>(QuestInitializer::instance.get());
    ASSERT_NE(rink, nullptr);
    gs::Object off;
    off.putInt("res", -1);
    // An answer with a res of -1, handed straight to the rink's initializer, plays the duel that
    // was called off. From there the way leads through loadLevel to the home base named above,
    // where the hub joins that scene's room.
    rink->onShowUpAnswer(off);
    // The room pointer is tested before its name is read, since there may be no joined room
    // between leaving one and entering the next.
    ASSERT_TRUE(pumpUntil([&] { return hub->getLastJoinedRoom() && hub->getLastJoinedRoom()->name == "BD_Infirmary"; }, 10000ms));
    EXPECT_EQ(engine.scenes().activeScene()->name(), "BD_Infirmary");
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Infirmary");
    EXPECT_TRUE(NetworkCore::isLoggedIn);
}

TEST_F(SceneLogin, UniqueBuildingRoomCarriesNoBuildingId) {
    game::GameStart::onlineMap = "BD_Gym";
    // An id from elsewhere, planted to show that the scene puts its own in place: after the login
    // the id is "gym", while the joined room is plain BD_Gym with no id in its name.
    PlayerAttackComponent::currentBuildingId = "inn";
    ASSERT_TRUE(engine.scenes().loadScene("BD_Gym"));
    ASSERT_TRUE(pumpUntil([] { return NetworkCore::isLoggedIn; }, 10000ms));
    EXPECT_EQ(hub->getLastJoinedRoom()->name, "BD_Gym");
    EXPECT_EQ(PlayerAttackComponent::currentBuildingId, "gym");
    EXPECT_EQ(PlayerAttackComponent::currentBuildingScene, "BD_Gym");
}

class RefusedLogin : public SceneLogin {
protected:
    // The server is given the bytes 9, 9, 9 in place of the client's own table entry, and bob gets
    // no session token, so the login is refused.
    void SetUp() override { start({9, 9, 9}, false); }
};

TEST_F(RefusedLogin, GoesBackToTheMenuThroughTheLoaderScene) {
    game::GameStart::onlineMap = "BD_HomeBase";
    ASSERT_TRUE(engine.scenes().loadScene("BD_HomeBase"));
    // The active scene may be null while scenes change, so it is tested before its name is
    // compared.
    ASSERT_TRUE(pumpUntil([&] {
        const engine::Scene* active = engine.scenes().activeScene();
        return active && active->name() == game::LevelLoader::LOADER_SCENE;
    }, 10000ms));
    EXPECT_EQ(game::LoaderScene::sceneToLoad, "MainMenu");
    EXPECT_FALSE(NetworkCore::isLoggedIn);
}

} // namespace
