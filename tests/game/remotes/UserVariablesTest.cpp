// The seven user variables: written whole and only in a room, and applied to the other player's character.

#include "RemotesFixture.h"

#include "net/UserVarKeys.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"
#include "world/interaction/SitInteraction.h"

#include <gmock/gmock.h>

namespace remotestest {
namespace {

using game::UserVarKeys;

TEST_F(RemotesTest, VariablesAreWrittenWholeOnlyInARoomAndSeenByTheOtherClient) {
    // The room join goes unanswered at first: connected and logged in, but in no room.
    server->script(320, servers::game::Script{servers::game::Script::Mode::NoAnswer, {}, {}});
    makeHub();
    ASSERT_TRUE(wait([&] { return server->received(320).size() == 1; }));
    hub->publishRageMode(3);
    hub->publishPlayerState(*playerComponent);
    server->clearScript(320);
    hub->joinDefaultRoom();
    ASSERT_TRUE(wait([&] { return inRoom(); }));
    bobInRoom();

    playerComponent->setLevel(12);
    playerComponent->clan = "Owls";
    hub->publishPlayerState(*playerComponent);
    hub->publishSwimState(true, {1, 2, 3});
    hub->publishUnderwater(true);
    hub->publishVehicleDrive(true, 9, "alice");
    ASSERT_TRUE(wait([&] {
        const gs::Object* dr = aliceVariableAtBob(UserVarKeys::DRIVE);
        return aliceVariableAtBob("st") && dr && dr->contains(UserVarKeys::DRIVING);
    }));
    EXPECT_EQ(aliceVariableAtBob("rageMode"), nullptr);  // the write before the room was never sent

    const gs::Object& st = *aliceVariableAtBob("st");
    EXPECT_EQ(st.getInt("level"), 12);
    EXPECT_EQ(*st.getText("clan"), "Owls");
    EXPECT_EQ(*st.getText("bio"), "");
    EXPECT_THAT(*st.getIntArray("attackArray"), ::testing::ElementsAre(0, 0, 0, 0, 0, 0, 1, 0));
    // A write replaces the whole value: the underwater write left no entered flag behind.
    const gs::Object& sm = *aliceVariableAtBob(UserVarKeys::SWIM);
    EXPECT_THAT(sm.keys(), ::testing::ElementsAre("UW"));
    EXPECT_THAT(aliceVariableAtBob(UserVarKeys::DRIVE)->keys(), ::testing::ElementsAre("VRD", "DRO", "VID", "DRID"));

    // Without a clan the key is absent.
    playerComponent->clan.clear();
    hub->publishPlayerState(*playerComponent);
    ASSERT_TRUE(wait([&] { return !aliceVariableAtBob("st")->contains("clan"); }));
}

TEST_F(RemotesTest, FirstJoinRepublishesStateThatIsStillMissing) {
    aliceInRoom();
    bobInRoom();
    // Drop the state the join wrote, as a lost write would.
    hub->client->setUserVariables(gs::Object().putNull("st"));
    ASSERT_TRUE(wait([&] { return !hub->client->mySelf()->containsVariable("st"); }));
    hub->checkPlayerStateLater();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Didn't update user status var, doing it again!"));
    ASSERT_TRUE(wait([&] { return aliceVariableAtBob("st") != nullptr && hub->client->mySelf()->containsVariable("st"); }));
    log.clear();
    hub->checkPlayerStateLater();
    EXPECT_FALSE(log.contains("Didn't update user status var"));
}

TEST_F(RemotesTest, VariablesOfTheOtherPlayerApplyToItsCharacter) {
    aliceInRoom();
    bobInRoom();
    bobSetsVariable("st", playerState(9));
    bobSetsVariable("eq", gs::Object().putTextArray("eq", {"Cap,ZELUtil,Nothing,", "{}"}).putText("vih", "Scooter"));
    bobSetsVariable("rageMode", gs::Object().putInt("rageMode", 2));
    aliceMovesTo(0, 0, 0);
    bobMovesTo(3, 0, 4);
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    game::NetworkAttackComponent& c = *character("bob");
    // Everything bob held before he came near, at once.
    EXPECT_EQ(c.getLevel(), 9);
    EXPECT_EQ(c.getTier(), 2);
    EXPECT_EQ(c.getBeatDowns(), 7);
    EXPECT_EQ(c.getTackleAttackLevel(), 3);
    EXPECT_FLOAT_EQ(c.getMaxLife(), 120);
    EXPECT_FLOAT_EQ(c.getLife(), 40);
    EXPECT_EQ(c.getCharacterSettings(), "hair=2");
    EXPECT_TRUE(c.characterSettingsReceived);
    // A look that is no indexes of the avatar room's tables changes nothing.
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "bad character settings (body skipped): hair=2"));
    EXPECT_EQ(c.bodyMesh, nullptr);
    EXPECT_TRUE(c.isPrizeFighter && c.isClanLeader && c.isClanAdmin && c.isCoLeader);
    EXPECT_EQ(c.clan, "Owls");
    EXPECT_EQ(c.rageMode, 2);
    // Only equipment templates dress him; the utility service's template is not one.
    ASSERT_EQ(c.getEquippedItems().size(), 1u);
    EXPECT_EQ(c.getEquippedItems()[0]->gameObject().name(), "Cap");
    EXPECT_TRUE(log.contains("template ZELUtil is no equipment; dropped"));
    ASSERT_NE(c.vehicle.get(), nullptr);
    EXPECT_EQ(c.vehicle->gameObject().name(), "Scooter");

    // A later change arrives as it happens; life is held within the new maximum.
    bobSetsVariable("hlt", gs::Object().putFloatArray("healthArray", {500, 80, 5, 10}));
    ASSERT_TRUE(wait([&] { return c.getMaxLife() == 80; }));
    EXPECT_FLOAT_EQ(c.getLife(), 80);
    EXPECT_FLOAT_EQ(c.getMaxEnergy(), 10);

    // A vehicle from outside must be a vehicle template.
    bobSetsVariable("eq", gs::Object().putTextArray("eq", {"", "{}"}).putText("vih", "Crate"));
    ASSERT_TRUE(wait([&] { return log.contains("template Crate is no vehicle; dropped"); }));
    engine.step(0);
    EXPECT_EQ(c.vehicle.get(), nullptr);
    EXPECT_EQ(c.getEquippedItems().size(), 1u);  // an empty item list leaves the cap on
}

// The rules that need no second client: applied straight to a character.
class UserVariableRulesTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        game::registerActorTypes();
        c = hub->createOtherPlayer("carol");
        ASSERT_NE(c, nullptr);
    }
    void apply(const std::string& name, gs::Object value) { hub->handleUserVariable(*c, name, gs::Value(std::move(value))); }
    game::NetworkAttackComponent* c = nullptr;
};

TEST_F(UserVariableRulesTest, ZombieKeepsItsLookAndIsNotZombifiedTwice) {
    c->becomeZombie(25);
    gs::Object st = playerState(4);
    st.putBool("isZombiefied", true);
    apply("st", st);
    EXPECT_EQ(c->getCharacterSettings(), "");
    EXPECT_EQ(c->getLevel(), 4);
    // Positions keep the character from leaving as idle meanwhile.
    for (int second = 0; second < 20; ++second) {
        c->setNetworkPosition({0, 0, 0}, false);
        advance(1);
    }
    EXPECT_TRUE(c->isZombiefied);
    for (int second = 0; second < 6; ++second) {
        c->setNetworkPosition({0, 0, 0}, false);
        advance(1);
    }
    EXPECT_FALSE(c->isZombiefied);  // the first effect ended; no second one ran
}

TEST_F(UserVariableRulesTest, StateWithoutClanRolesClearsThemAndAMissingKeyFailsOnlyThatVariable) {
    apply("st", playerState(4));
    ASSERT_TRUE(c->isClanLeader);
    apply("st", playerState(5, false));
    EXPECT_FALSE(c->isClanLeader || c->isClanAdmin || c->isCoLeader);
    EXPECT_EQ(c->getLevel(), 5);

    gs::Object broken = playerState(6);
    broken.remove("level");
    apply("st", broken);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "errr: "));
    EXPECT_EQ(c->getLevel(), 5);  // nothing of the broken write applied
    apply("rageMode", gs::Object().putInt("rageMode", 4));
    EXPECT_EQ(c->rageMode, 4);
}

TEST_F(UserVariableRulesTest, SwimmingSplashesOnceAndUnderwaterShowsBubbles) {
    auto& bubbles = engine.createObject("bubbles");
    bubbles.setActive(false);
    c->underwaterBubbles = engine::Ref<engine::GameObject>(&bubbles);

    apply(UserVarKeys::SWIM, gs::Object().putBool(UserVarKeys::UNDERWATER, true));
    EXPECT_TRUE(bubbles.activeSelf());
    EXPECT_TRUE(c->getAnimBool(game::AttackComponent::SwimHash));
    EXPECT_TRUE(c->getAnimBool(game::AttackComponent::UnderwaterHash));
    EXPECT_EQ(c->waterSplashes, 0);

    c->isSwimming = false;
    gs::Object enter;
    enter.putBool(UserVarKeys::ENTERED_WATER, true).putFloatArray(UserVarKeys::WATER_SURFACE_POINT, {1, 0, 1});
    apply(UserVarKeys::SWIM, enter);
    apply(UserVarKeys::SWIM, enter);
    EXPECT_EQ(c->waterSplashes, 1);
    EXPECT_EQ(c->jumpIntoWaterSounds, 1);
    EXPECT_TRUE(c->isSwimming);
}

TEST_F(UserVariableRulesTest, RiderOfAnAbsentVehicleWaitsOnceAndIsSeatedWhenItComes) {
    gs::Object dr;
    dr.putBool(UserVarKeys::RIDING, true).putInt(UserVarKeys::VEHICLE_ID, 77).putText(UserVarKeys::SEAT, "Seat1");
    apply(UserVarKeys::DRIVE, dr);
    apply(UserVarKeys::DRIVE, dr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "VEHICLE NOT EXIST: 77"));
    ASSERT_EQ(game::MMOItemVehicle::vehicleRequest().size(), 1u);
    EXPECT_EQ(game::MMOItemVehicle::vehicleRequest()[0].first, "carol");
    EXPECT_EQ(game::MMOItemVehicle::vehicleRequest()[0].second, (game::RiderRecord{77, "Seat1", false, true}));

    // An item of that id that is no vehicle is an error of this variable only.
    auto& crate = engine.createObject("crate");
    auto& item = crate.addComponent<game::ZELMMOItem>();
    item.id = 78;
    game::ZELMMOItem::mmoItemMap()[78] = engine::Ref<game::ZELMMOItem>(&item);
    dr.putInt(UserVarKeys::VEHICLE_ID, 78);
    apply(UserVarKeys::DRIVE, dr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "errr: MMO item 78 is no vehicle"));

    auto& car = engine.createObject("car");
    auto& vehicle = car.addComponent<game::MMOItemVehicle>();
    vehicle.id = 79;
    auto& seats = engine.createObject("PassengerSeats", &car.transform());
    engine.createObject("Seat1", &seats.transform());
    game::ZELMMOItem::mmoItemMap()[79] = engine::Ref<game::ZELMMOItem>(&vehicle);
    dr.putInt(UserVarKeys::VEHICLE_ID, 79);
    apply(UserVarKeys::DRIVE, dr);
    ASSERT_NE(c->transform().parent(), nullptr);
    EXPECT_EQ(c->transform().parent()->gameObject().name(), "Seat1");
    EXPECT_GE(c->getAnimInt("Sit"), 1);
    EXPECT_LE(c->getAnimInt("Sit"), 4);

    apply(UserVarKeys::DRIVE, gs::Object().putBool(UserVarKeys::RIDING, false).putInt(UserVarKeys::VEHICLE_ID, 79));
    EXPECT_EQ(c->transform().parent(), nullptr);
    EXPECT_EQ(c->getAnimInt("Sit"), 0);
}

TEST_F(UserVariableRulesTest, InteractionExitsAtOnceOthersWaitAFrame) {
    game::registerInteractionTypes();
    auto& bench = engine.createObject("Bench");
    auto& object = bench.addComponent<game::InteractiveObject>();
    object.menuOptions = {"Sit"};
    object.menuOptionsInteractions = {"SitInteraction"};
    bench.addComponent<game::SitInteraction>().immediateSnap = true;
    engine.createObject("Sit", &bench.transform());
    auto* interactor = c->getComponent<game::Interactor>();
    ASSERT_NE(interactor, nullptr);

    apply("itr", gs::Object().putText("objectId", "Bench").putText("action", "Sit"));
    EXPECT_EQ(object.occupantOf("Sit"), nullptr);
    engine.step(0);
    engine.step(0);
    EXPECT_EQ(object.occupantOf("Sit"), interactor);
    // No object of that name, or no object named at all: ignored.
    apply("itr", gs::Object().putText("objectId", "Nowhere").putText("action", "Stand"));
    apply("itr", gs::Object().putText("action", "Sit"));
    apply("itr", gs::Object().putInt("action", 3));
    engine.step(0);
    engine.step(0);
    EXPECT_EQ(object.occupantOf("Sit"), interactor);
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "errr"));

    apply("itr", gs::Object().putText("action", "exitAction"));
    EXPECT_FALSE(interactor->isInteracting());
    EXPECT_EQ(object.occupantOf("Sit"), nullptr);
}

} // namespace
} // namespace remotestest
