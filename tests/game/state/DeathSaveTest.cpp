// The local player's death against the stand-in server: the death is stored before the sequence runs, a
// busy answer saves again, and the sequence ends offline on the way to the home base.

#include "StateFixture.h"

#include "core/InfirmaryInitializer.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"

namespace state_test {
namespace {

using game::PlayerAttackComponent;

class DeathSaveTest : public StateFixture {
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
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        game::GameStart::onlineMap.clear();
        PlayerAttackComponent::deviceInfoLogged = false;
        StateFixture::TearDown();
    }
    std::size_t saves() { return received(NetworkCore::ACTION_SAVE_STATE).size(); }
};

TEST_F(DeathSaveTest, ABusyAnswerSavesAgainAndOnlyTheStoredDeathStartsTheSequence) {
    NetworkCore& hub = connectHub("dan");
    auto& p = hub.gameObject().addComponent<PlayerAttackComponent>();
    p.nickName = "dan";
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

} // namespace
} // namespace state_test
