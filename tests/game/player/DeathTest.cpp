// The local player's death offline: the event by who it fought, the sequence after the death save's
// reply, the advert chance and the revival in the home base; the prize-fight timer.

#include "PlayerFixture.h"

#include "actors/ZombieAttackComponent.h"
#include "core/InfirmaryInitializer.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"

#include <engine/Scene.h>

namespace playertest {
namespace {

using game::PlatformServices;
using Strings = std::vector<std::string>;

class DeathTest : public PlayerTest {
protected:
    DeathTest() {
        PlatformServices::resetRun();
        PlatformServices::setPhone(device);
        PlatformServices::initAnalytics();
        game::GameStart::settingString.clear();  // the advert then goes to the offer wall
        game::ZELUtil::inputable = true;
    }
    ~DeathTest() override {
        PlatformServices::resetRun();
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        game::GameStart::onlineMap.clear();
    }
    Strings deathEvents() const {
        Strings out;
        for (const std::string& e : device->analytics().eventNames())
            if (e.starts_with("Died")) out.push_back(e);
        return out;
    }
    std::size_t adverts() const { return device->offerWall().requests().size(); }
    // What the death save's reply hands over when the server stored the state.
    static gs::Object accepted() { return gs::Object().putShort("a", 200).putBool("res", true); }
    std::string activeScene() { return eng.scenes().activeScene()->name(); }
    std::vector<std::string> gameLines() const {
        std::vector<std::string> out;
        for (const std::string& l : game::ZELUtil::getInstance()->hudTextHistory)
            if (l.find("[GAME]") != std::string::npos) out.push_back(l);
        return out;
    }

    std::shared_ptr<phone::Phone> device = std::make_shared<phone::Phone>();
};

TEST_F(DeathTest, TheDeathEventNamesWhatKindOfFighterWasTheTarget) {
    struct Case {
        const char* name;
        std::function<game::AttackComponent*(engine::Engine&)> target;
        Strings events;
    };
    const std::vector<Case> cases = {
        {"none", [](engine::Engine&) { return nullptr; }, {"Died"}},
        {"npc", [](engine::Engine& e) { return &e.createObject("Npc").addComponent<game::NPCAttackComponent>(); },
         {"DiedByNPC"}},
        {"remote player",
         [](engine::Engine& e) { return &e.createObject("bob").addComponent<game::NetworkAttackComponent>(); },
         {"DiedByPlayer"}},
        {"zombie",
         [](engine::Engine& e) { return &e.createObject("Zed").addComponent<game::ZombieAttackComponent>(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->analytics().clearEvents();
        player->isDead = false;
        game::AttackComponent* target = c.target(eng);
        if (target) player->AttackComponent::setTarget(target);
        player->die();
        EXPECT_EQ(deathEvents(), c.events);
        EXPECT_TRUE(player->isDead);
        EXPECT_EQ(player->getTarget(), nullptr);
        // Dying again while dead reports nothing more.
        player->die();
        EXPECT_EQ(deathEvents(), c.events);
    }
}

TEST_F(DeathTest, TheSequenceRunsAfterTheSaveAndEndsRevivedInTheHomeBase) {
    game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
    game::RemoteContent::config = nlohmann::json{{"showDeathAdChance", 100}};
    eng.resources().registerTemplate("misc/Apple",
                                     {{"name", "Apple"}, {"components", {{{"type", "UnGroupedItem"}}}}});
    game::VorlikItem* kept = game::instantiateItem("Apple");
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(kept->pickUp(*player));
    player->setMaxLife(120);
    player->die();
    eng.runFor(5);
    EXPECT_EQ(adverts(), 0u);  // nothing before the save's reply
    EXPECT_EQ(activeScene(), "Start");

    const gs::Object reply = accepted();
    player->onDeathSaved(false, &reply);
    EXPECT_TRUE(player->isDead);
    EXPECT_FALSE(game::NetworkCore::isLoggedIn);
    EXPECT_TRUE(player->holdsItem(*kept));  // the local player keeps its items
    eng.runFor(0.9);
    EXPECT_EQ(adverts(), 0u);
    eng.runFor(0.2);
    EXPECT_EQ(adverts(), 1u);  // 1 s after the reply

    // 5 s sinking and 3 s more, then the way home; the player object stays.
    eng.runFor(9);
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Infirmary");
    eng.runFor(5);
    EXPECT_EQ(activeScene(), "BD_Infirmary");
    ASSERT_EQ(game::ZELUtil::getPlayer(), player);
    EXPECT_FALSE(player->isDead);
    EXPECT_FLOAT_EQ(player->getLife(), 120);
    EXPECT_EQ(adverts(), 1u);
    EXPECT_TRUE(player->holdsItem(*kept));
}

TEST_F(DeathTest, TheAdvertChanceComesFromTheConfiguration) {
    struct Case {
        nlohmann::json config;
        int chance;
    };
    for (const Case& c : {Case{nlohmann::json::object(), 0}, Case{{{"showDeathAdChance", 0}}, 0},
                          Case{{{"showDeathAdChance", 100}}, 100}, Case{{{"showDeathAdChance", "35"}}, 35},
                          Case{{{"showDeathAdChance", "often"}}, 100}, Case{{{"showDeathAdChance", {1, 2}}}, 100}}) {
        SCOPED_TRACE(c.config.dump());
        game::RemoteContent::config = c.config;
        EXPECT_EQ(game::PlayerAttackComponent::deathAdChance(), c.chance);
    }
    // Chance 0 never asks for one, however often the player dies; 100 always does.
    for (int chance : {0, 100}) {
        game::RemoteContent::config = nlohmann::json{{"showDeathAdChance", chance}};
        const std::size_t before = adverts();
        for (int i = 0; i < 20; ++i) player->dieDetachItems();
        eng.runFor(1.1);
        EXPECT_EQ(adverts() - before, chance == 0 ? 0u : 20u);
    }
    // In between, the engine's seeded draw decides each time.
    game::RemoteContent::config = nlohmann::json{{"showDeathAdChance", 35}};
    const std::size_t before = adverts();
    for (int i = 0; i < 200; ++i) player->dieDetachItems();
    eng.runFor(1.1);
    EXPECT_GT(adverts() - before, 40u);
    EXPECT_LT(adverts() - before, 100u);
}

TEST_F(DeathTest, BusyRefusalsSaveAgainAndABoundedNumberLetTheSequenceGoOn) {
    player->die();
    const gs::Object busy = gs::Object().putShort("a", 200).putBool("busy", true);
    for (int i = 1; i < game::PlayerAttackComponent::DEATH_SAVE_BUSY_LIMIT; ++i) player->onDeathSaved(false, &busy);
    eng.runFor(12);
    EXPECT_TRUE(game::GameStart::onlineMap.empty());  // the sequence waits for a stored death
    EXPECT_EQ(logCount("death save refused"), 0);
    player->onDeathSaved(false, &busy);
    EXPECT_EQ(logCount("death save refused as busy"), 1);
    eng.runFor(9);
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Infirmary");  // never stuck dead
}

TEST_F(DeathTest, ThePrizeFightTimerReportsTheSecondsLeftAndStopsSilently) {
    auto& rival = npc("Rival", 3);
    player->startPrizeFight(rival);
    EXPECT_EQ(player->prizeFightOpponent, std::optional<std::string>("Rival"));
    EXPECT_TRUE(player->isInPrizeFightMode);
    ASSERT_EQ(gameLines().size(), 1u);
    EXPECT_NE(gameLines()[0].find("prizeFightStart"), std::string::npos);
    eng.runFor(200);
    const auto lines = gameLines();
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 1; i <= 5; ++i) EXPECT_NE(lines[i].find("prizeFightTimer"), std::string::npos) << lines[i];

    // Restarted by a new fight; leaving the mode at 40 s ends it at its next wake without a line.
    game::ZELUtil::getInstance()->hudTextHistory.clear();
    player->startPrizeFight(rival);
    eng.runFor(20);
    player->startPrizeFight(rival);  // the timer starts again, not a second one
    eng.runFor(40);
    EXPECT_EQ(gameLines().size(), 3u);  // two starts and one report at 30 s
    player->isInPrizeFightMode = false;
    eng.runFor(200);
    EXPECT_EQ(gameLines().size(), 3u);
}

} // namespace
} // namespace playertest
