// Waking up in an infirmary: it becomes the home base, a beaten player is revived a second later and offered
// the VIP shop, the camera tour starts after the avatar room, and unused memory is freed while staying.

#include "../player/PlayerFixture.h"

#include "core/InfirmaryInitializer.h"
#include "world/Portal.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"

#include <engine/Scene.h>
#include <engine/world/Animator.h>

namespace {

using game::InfirmaryInitializer;
using game::PlatformServices;

class InfirmarySetupTest : public playertest::PlayerTest {
protected:
    InfirmarySetupTest() {
        PlatformServices::resetRun();
        PlatformServices::setPhone(device);
        PlatformServices::initAnalytics();
        InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
        registerWard("BD_InfirmaryWard");
        registerWard("BD_InfirmaryAnnex");
        eng.scenes().registerScene("Street", [](engine::Scene&) {});
    }
    ~InfirmarySetupTest() override {
        PlatformServices::resetRun();
        InfirmaryInitializer::HOME_BASE_SCENE.clear();
        game::NetworkCore::isLoggedIn = false;
    }
    // An infirmary with its set-up and two exits.
    void registerWard(const std::string& name) {
        nlohmann::json exit = {{"tag", "Portal"},
                               {"components", {{{"type", "Portal"}, {"fields", {{"levelToGoTo", "Street"}}}}}},
                               {"children", {{{"name", "landingSpot"}}}}};
        nlohmann::json east = exit, west = exit;
        east["name"] = "East";
        west["name"] = "West";
        nlohmann::json description = {
            {"objects",
             {{{"name", "QuestInitializer"}, {"components", {{{"type", "InfirmaryInitializer"}}}}}, east, west}}};
        eng.scenes().registerScene(name, [description](engine::Scene& scene) {
            engine::buildSceneFromJson(description, scene, engine::Engine::current());
        });
    }
    int count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : device->analytics().eventNames()) n += e == event;
        return n;
    }
    void beaten() {
        player->isDead = true;
        player->setLife(0);
        if (engine::Animator* a = player->getAnimator()) a->setInteger("Death", 1);  // none on the test body
    }
    std::vector<std::string> newSpawnLines() const {
        std::vector<std::string> out;
        for (const std::string& l : game::ZELUtil::getInstance()->hudTextHistory)
            if (l.find("newSpawnLoc") != std::string::npos) out.push_back(l);
        return out;
    }

    std::shared_ptr<phone::Phone> device = std::make_shared<phone::Phone>();
};

TEST_F(InfirmarySetupTest, ABeatenPlayerWakesASecondLaterWithFullLifeAndTheExitsLeadToTheQuest) {
    player->setMaxLife(120);
    beaten();
    enter("BD_InfirmaryWard");
    EXPECT_TRUE(player->isDead);
    for (const char* exit : {"East", "West"})
        EXPECT_TRUE(eng.find(exit)->getComponent<game::Portal>()->goToQuestDestination) << exit;
    eng.runFor(1.1);
    EXPECT_FALSE(player->isDead);
    EXPECT_FLOAT_EQ(player->getLife(), 120);

    // A player who walks in standing changes nothing of the exits.
    enter("BD_InfirmaryAnnex");
    EXPECT_FALSE(eng.find("East")->getComponent<game::Portal>()->goToQuestDestination);
}

TEST_F(InfirmarySetupTest, AnInfirmaryOtherThanTheHomeBaseBecomesItOnceASecondAfterArrival) {
    enter("BD_InfirmaryWard");
    eng.runFor(0.8);
    EXPECT_EQ(InfirmaryInitializer::HOME_BASE_SCENE, "BD_Infirmary");
    eng.runFor(0.3);
    EXPECT_EQ(InfirmaryInitializer::HOME_BASE_SCENE, "BD_InfirmaryWard");
    EXPECT_EQ(newSpawnLines().size(), 1u);
    enter("Street");
    enter("BD_InfirmaryWard");
    eng.runFor(1.5);
    EXPECT_EQ(newSpawnLines().size(), 1u);
}

TEST_F(InfirmarySetupTest, TheFirstFourOffersAreSureThenTheChanceDecidesAndOfflineWaitsForTheLogin) {
    for (int chance : {0, 100}) {
        SCOPED_TRACE(chance);
        game::RemoteContent::config = nlohmann::json{{"showDeathEarnChance", chance}};
        InfirmaryInitializer::deathEarnOffers = 0;
        const int before = count("Death_Earn");
        // The first revival happens with the connection down: the shop waits for the login.
        game::NetworkCore::isLoggedIn = false;
        beaten();
        enter("BD_InfirmaryWard");
        eng.runFor(4.0);
        EXPECT_EQ(count("Death_Earn") - before, 0);
        game::NetworkCore::isLoggedIn = true;
        eng.runFor(1.1);
        EXPECT_EQ(count("Death_Earn") - before, 1);
        for (int i = 0; i < 5; ++i) {
            beaten();
            enter(i % 2 ? "BD_InfirmaryWard" : "BD_InfirmaryAnnex");
            eng.runFor(1.5);
        }
        EXPECT_EQ(count("Death_Earn") - before, chance == 0 ? 4 : 6);
        EXPECT_EQ(InfirmaryInitializer::deathEarnOffers, chance == 0 ? 4 : 6);
        eng.runFor(3.0);  // no offer keeps retrying behind the player's back
        EXPECT_EQ(count("Death_Earn") - before, chance == 0 ? 4 : 6);
    }
}

TEST_F(InfirmarySetupTest, MemoryIsFreedEveryTenMinutesInTheHomeBaseByOneLoopOnly) {
    InfirmaryInitializer::HOME_BASE_SCENE = "BD_InfirmaryWard";
    eng.setMaximumDeltaTime(1.0);
    enter("BD_InfirmaryWard");
    enter("BD_InfirmaryWard");  // a second set-up starts no second loop
    eng.runFor(599.0, 0.5);
    EXPECT_EQ(logCount("ClearMem"), 0);
    eng.runFor(2.0, 0.5);
    EXPECT_EQ(logCount("ClearMem"), 1);
    eng.runFor(600.0, 0.5);
    EXPECT_EQ(logCount("ClearMem"), 2);
    // Elsewhere the loop ends; the next infirmary starts it again.
    enter("Street");
    eng.runFor(1200.0, 1.0);
    EXPECT_EQ(logCount("ClearMem"), 2);
    enter("BD_InfirmaryWard");
    eng.runFor(601.0, 1.0);
    EXPECT_EQ(logCount("ClearMem"), 3);
}

} // namespace
