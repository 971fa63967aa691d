// The local player's life against the stand-in server: the death is stored before the sequence runs (a busy
// answer saves again) and the sequence ends offline on the way to the home base; the party-quest report;
// food in a player fight heals through the server's echo; the prize-fight start saves.

#include "StateFixture.h"

#include "core/InfirmaryInitializer.h"
#include "core/ZELUtil.h"
#include "actors/NPCAttackComponent.h"
#include "items/ItemClasses.h"
#include "quests/NewQuest.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"

namespace state_test {
namespace {

using game::PlayerAttackComponent;

class LifeAndDeathTest : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        game::ZELUtil::registerTypes();
        game::registerItemTypes();
        PlayerAttackComponent::deviceInfoLogged = true;
        game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
    }
    void TearDown() override {
        PlayerAttackComponent::isPvP = false;
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        game::GameStart::onlineMap.clear();
        PlayerAttackComponent::deviceInfoLogged = false;
        StateFixture::TearDown();
    }
    std::size_t saves() { return received(NetworkCore::ACTION_SAVE_STATE).size(); }
    PlayerAttackComponent& playerOn(NetworkCore& hub) {
        auto& p = hub.gameObject().addComponent<PlayerAttackComponent>();
        p.nickName = hub.playerName;
        hub.player = &p;  // the hub found no player when it woke
        return p;
    }
};

TEST_F(LifeAndDeathTest, ABusyAnswerSavesAgainAndOnlyTheStoredDeathStartsTheSequence) {
    NetworkCore& hub = connectHub("dan");
    auto& p = playerOn(hub);
    p.setLunchMoney(321);
    server->script(NetworkCore::ACTION_SAVE_STATE,
                   {servers::game::Script::Mode::Answer,
                    {gs::Object().putShort("a", NetworkCore::ACTION_SAVE_STATE).putBool("res", true).putBool("busy", true)},
                    {}});
    bool busyAnswered = false;
    double busyAt = 0;
    p.die();
    // Checked as the busy answer arrives: the state is not stored and the sequence has not started.
    ASSERT_TRUE(pumpUntil([&] {
        if (saves() != 1 || hub.saveStateInProgress) return false;
        busyAnswered = true;
        busyAt = engine.time();
        return true;
    }));
    EXPECT_TRUE(busyAnswered);
    EXPECT_TRUE(p.isDead);
    EXPECT_TRUE(hub.enabled());
    EXPECT_TRUE(NetworkCore::isLoggedIn);
    EXPECT_EQ(storedRecord("dan").keys().size(), 0u);
    server->clearScript(NetworkCore::ACTION_SAVE_STATE);
    p.die();  // dead already: no second report, no second save
    EXPECT_EQ(saves(), 1u);

    ASSERT_TRUE(pumpUntil([&] { return saves() == 2; }));
    EXPECT_GE(engine.time() - busyAt, 2.9);  // saved again 3 s after the busy answer
    ASSERT_TRUE(pumpUntil([&] { return !hub.enabled(); }));
    EXPECT_EQ(storedRecord("dan").getInt("lunchMoney"), 321);
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    ASSERT_EQ(received(NetworkCore::ACTION_PLAYER_DIED).size(), 1u);
    EXPECT_EQ(*received(NetworkCore::ACTION_PLAYER_DIED).front().getText("playerName"), "dan");

    advance(9);  // sinking, then the way home
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Infirmary");
    EXPECT_TRUE(game::GameStart::enableNetworking);
    EXPECT_EQ(p.pendingTravel(), std::optional<std::string>("BD_Infirmary"));
}


TEST_F(LifeAndDeathTest, ThePartyLeaderDyingInTheQuestsLocationIsReported) {
    struct Case {
        const char* name;
        bool leader;
        const char* location;
        std::size_t reports;
    };
    for (const Case& c : {Case{"leader here", true, "World", 1}, Case{"member", false, "World", 0},
                          Case{"leader elsewhere", true, "Cellar", 0}}) {
        SCOPED_TRACE(c.name);
        NetworkCore& hub = connectHub(std::string("lee") + (c.leader ? "1" : "0") + c.location);
        PlayerAttackComponent& p = playerOn(hub);
        auto& quest = engine.createObject("Quest").addComponent<game::NewQuest>();
        quest.state = game::NewQuest::State::DURING;
        quest.location = c.location;
        if (c.leader) p.partLeader = hub.playerName;
        const std::size_t before = received(NetworkCore::ACTION_DIE_IN_PARTY_QUEST).size();
        p.die();
        flushToServer(hub, NetworkCore::ACTION_PING_SERVER);
        EXPECT_EQ(received(NetworkCore::ACTION_DIE_IN_PARTY_QUEST).size() - before, c.reports);
        engine.destroyImmediate(&quest.gameObject());
    }
}

TEST_F(LifeAndDeathTest, InAPlayerFightFoodHealsThroughTheServersEcho) {
    NetworkCore& hub = connectHub("fay");
    hub.installServerMessageHandlers();  // the rows a signed-in hub has
    PlayerAttackComponent& p = playerOn(hub);
    p.setMaxLife(100);
    p.setLife(30);
    engine.resources().registerTemplate(
        "misc/Burger", {{"name", "Burger"}, {"components", {{{"type", "HealthItem"}, {"fields", {{"_healthValue", 25}}}}}}});
    auto* food = dynamic_cast<game::HealthItem*>(game::instantiateItem("Burger"));
    ASSERT_NE(food, nullptr);
    food->sn = "fay,1,Burger";  // already the player's: no claim from the server
    ASSERT_TRUE(food->pickUp(p));
    PlayerAttackComponent::isPvP = true;
    EXPECT_TRUE(food->useItem(&p));
    EXPECT_FLOAT_EQ(p.getLife(), 30);  // nothing added before the server answers
    ASSERT_TRUE(pumpUntil([&] { return p.getLife() > 30; }));
    EXPECT_FLOAT_EQ(p.getLife(), 55);
    ASSERT_EQ(received(NetworkCore::ACTION_ADD_LIFE).size(), 1u);
    EXPECT_EQ(received(NetworkCore::ACTION_ADD_LIFE)[0].getFloat("i"), 25.0f);
}

TEST_F(LifeAndDeathTest, APrizeFightStartSavesAndShowsTheOpponentsNameTag) {
    NetworkCore& hub = connectHub("gus");
    PlayerAttackComponent& p = playerOn(hub);
    auto& rival = engine.createObject("Rival").addComponent<game::NPCAttackComponent>();
    auto& tag = engine.createObject("RivalTag");
    tag.setActive(false);
    rival.nameTagObject = &tag;
    p.startPrizeFight(rival);
    EXPECT_TRUE(tag.activeSelf());
    ASSERT_TRUE(pumpUntil([&] { return saves() == 1 && !hub.saveStateInProgress; }));
    EXPECT_TRUE(p.isInPrizeFightMode);
    EXPECT_FALSE(p.isPrizeFighter);
}

} // namespace
} // namespace state_test
