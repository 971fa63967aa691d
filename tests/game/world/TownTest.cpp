// The shipped town: its bus stops and the gym's, a door that opens by itself, the block fillers and the
// pond, as a player meets them walking through the loaded scenes.

#include "../scenes/SceneFixture.h"

#include "actors/TemplateKinds.h"
#include "core/SceneController.h"
#include "net/GameStart.h"
#include "economy/StoreLoader.h"
#include "world/DoorAutoOpenClose.h"
#include "world/Portal.h"
#include "world/housing/HousingStoreUI.h"
#include "world/SpaceFiller.h"
#include "world/interaction/BusInteraction.h"
#include "world/interaction/Interactor.h"

#include <engine/world/LegacyAnimation.h>
#include <engine/world/Media.h>
#include <engine/world/Physics.h>

#include <gtest/gtest.h>

namespace {

using P = game::PlayerAttackComponent;

class Town : public scenetest::SceneTest {
protected:
    void landInTheTown() {
        P::currentBlockScene = "Sector_00001";
        enter("OutDoor2");
        frames(40);
        ASSERT_EQ(openScenesNamed("Sector_00001"), 1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.step();
    }
    // The trip's loader runs to its destination within a few seconds of game time.
    bool arriveIn(const std::string& scene) {
        for (int i = 0; i < 600; ++i) {
            const engine::Scene* active = eng.scenes().activeScene();
            if (active && active->name() == scene && eng.find("QuestInitializer")) {
                frames(5);
                game::ZELUtil::inputable = true;  // as the arrival's set-up gives it back online
                return true;
            }
            eng.step();
        }
        return false;
    }
    void walkTo(const glm::vec3& at, int n = 10) {
        player->setPosition(at);
        frames(n);
    }
    template <class T>
    T& in(const std::string& path) {
        engine::GameObject* o = eng.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<T>();
    }
    game::PlayerInteractor& me() { return *player->interactor.get(); }
};

TEST_F(Town, APassHolderRidesTheBusToTheGymAndBack) {
    landInTheTown();
    auto& stop = in<game::BusInteractiveObject>("Sector_00001/BusStop");
    EXPECT_EQ(stop.getActions(), (std::vector<std::string>{"BD_HomeBase", "Shop For House", "Cancel"}));
    auto* pass = game::instantiateOfKind<game::LocationPass>("Gym Pass", "pass");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->location, "BD_Gym");
    pass->pickUp(*player);
    EXPECT_EQ(stop.getActions(), (std::vector<std::string>{"BD_HomeBase", "BD_Gym", "Shop For House", "Cancel"}));
    EXPECT_TRUE(stop.beInteractedByViaUI("BD_Gym", me()));
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Gym");
    // Offline the trip's loader finds no server; the gym is entered as its scene set-up would have it.
    frames(200);
    enter("BD_Gym");
    ASSERT_NE(eng.find("BusStop_1"), nullptr);  // the scene numbers its interactive objects
    auto& back = in<game::BusInteractiveObject>("BusStop_1");
    // The pass to the gym is no destination in the gym.
    EXPECT_EQ(back.getActions(), (std::vector<std::string>{"OutDoor", "Shop For House", "Cancel"}));
    EXPECT_TRUE(back.beInteractedByViaUI("OutDoor", me()));
    EXPECT_TRUE(game::GameStart::onlineMap.starts_with("OutDoor"));
}

TEST_F(Town, TheShopDoorOpensForWhoeverComesAndClosesBehindThem) {
    landInTheTown();
    auto& door = in<engine::Animation>("Sector_00001/ShopDoor");
    auto sounds = eng.find("Sector_00001/ShopDoor")->getComponents<engine::AudioSource>();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_FALSE(door.isPlaying("doorOpen1"));
    P::allowMoving = true;
    walkTo({-20, 1, 96}, 5);
    EXPECT_TRUE(door.isPlaying("doorOpen1"));
    EXPECT_EQ(sounds[0]->playCount(), 1);
    walkTo({-20, 1, 70}, 40);
    EXPECT_EQ(sounds[1]->playCount(), 1);
    EXPECT_EQ(sounds[0]->playCount(), 1);
}

TEST_F(Town, ABlockInViewHidesItsFillerWhichShowsAgainOnceTheBlockIsGone) {
    landInTheTown();
    // Sector_00001 shows Sector_00002: both blocks stand, so both placeholders are hidden.
    frames(20);
    ASSERT_EQ(openScenesNamed("Sector_00002"), 1);
    auto& first = in<game::SpaceFiller>("BlockFillers/Filler_Sector_00001");
    auto& second = in<game::SpaceFiller>("BlockFillers/Filler_Sector_00002");
    EXPECT_FALSE(first.isShown);
    EXPECT_FALSE(second.isShown);
    EXPECT_FALSE(eng.find("BlockFillers/Filler_Sector_00002/Placeholder")->getComponent<engine::MeshRenderer>()->enabled());
    game::SceneController::control->UnloadAllScenes({"Sector_00001"});
    frames(60);
    EXPECT_EQ(openScenesNamed("Sector_00002"), 0);
    EXPECT_TRUE(second.isShown);
    EXPECT_TRUE(eng.find("BlockFillers/Filler_Sector_00002/Placeholder")->getComponent<engine::MeshRenderer>()->enabled());
    EXPECT_FALSE(first.isShown);
}

TEST_F(Town, ThePondIsDeepEnoughToSwimAndDive) {
    landInTheTown();
    P::allowMoving = true;
    walkTo({-20, 1, 115}, 40);
    EXPECT_TRUE(player->isSwimming);
    // The water reaches ten units down: far below the probes of a swimmer at its surface.
    auto& pond = in<engine::BoxCollider>("Sector_00001/Pond");
    EXPECT_EQ(eng.find("Sector_00001/Pond")->layer(), eng.layers().nameToLayer("Water"));
    EXPECT_GE(pond.size->y, 10.0f);
    walkTo({-20, 3, 60}, 40);
    EXPECT_FALSE(player->isSwimming);
}

} // namespace

namespace {
TEST_F(Town, TheHouseStoreOffersTheHomeSuite) {
    landInTheTown();
    auto* loader = game::ZELUtil::findOrCreate<game::StoreLoader>("houseStore");
    ASSERT_NE(loader, nullptr);
    loader->openStore(true);
    frames(3);
    engine::GameObject* screen = eng.find("StoreUI");
    ASSERT_NE(screen, nullptr);
    auto* store = screen->getComponent<game::HouseStoreUI>();
    ASSERT_NE(store, nullptr);
    std::vector<std::string> names;
    for (game::VorlikItem* item : store->getItems()) names.push_back(item->name());
    EXPECT_EQ(names, std::vector<std::string>{"Home Suite"});
}
} // namespace

namespace {
// A door that leaves a building or a suite names a destination too: a portal without one has no collider.
TEST_F(Town, TheApartmentsStreetDoorLeadsOutToTheBlockItStandsIn) {
    P::currentBuildingId = "7";
    P::currentBuildingScene = "BD_7";
    enter("BD_7");
    frames(10);
    game::Portal::setPortalsEnabled(true);
    P::allowMoving = true;
    walkTo({0, 1, 10}, 40);
    EXPECT_EQ(P::currentBlockScene, "Sector_00001");
    EXPECT_EQ(game::ZELUtil::previousPortalId, 5);
}
} // namespace
