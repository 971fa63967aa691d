// Seats and beds: which actions seat a character, its pose and place, the health the local player gets
// back while seated, and getting up.

#include "InteractionFixture.h"

#include "items/ItemClasses.h"
#include "world/vehicles/Vehicle.h"

#include <engine/world/Physics.h>

namespace worldtest {
namespace {

using game::InteractiveObject;

TEST_F(InteractionTest, WhichActionsSeatWhichCharacter) {
    struct Case {
        std::string name, action;
        bool riding, running;
        // The pose integer set, none when nothing happens.
        std::string pose;
    };
    const std::vector<Case> cases = {
        {"any name that begins with Sit", "Sit on the rail", false, false, "Sit"},
        {"a bed", "Sleep", false, false, "Sleep"},
        {"neither prefix", "Lean", false, false, ""},
        {"riding a vehicle item", "Sit", true, false, ""},
        {"running", "Sit", false, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InteractiveObject& b = bench("Seat" + std::to_string(++n), {c.action});
        game::Interactor& bob = remote("bob" + std::to_string(n));
        game::NetworkAttackComponent& fighter = fighterOf(bob);
        if (c.riding) fighter.vehicle = &eng.createObject("Scooter").addComponent<game::Vehicle>();
        if (c.running) {
            fighter.setNetworkPosition({20, 2.5f, 0}, true);  // the first report only places it
            fighter.setNetworkPosition({22, 2.5f, 0}, true);
        }
        b.beInteractedByViaNetwork(c.action, bob);
        if (c.pose.empty()) {
            EXPECT_FALSE(bob.isInteracting());
            EXPECT_EQ(b.occupantOf(c.action), nullptr);
            EXPECT_EQ(bob.transform().parent(), nullptr);
            continue;
        }
        EXPECT_EQ(b.occupantOf(c.action), &bob);
        const int pose = fighter.getAnimInt(c.pose);
        if (c.pose == "Sit") {
            EXPECT_GE(pose, 1);
            EXPECT_LE(pose, 4);
        } else {
            EXPECT_EQ(pose, 1);
        }
        // Snapped onto its spot, facing along it.
        engine::Transform* spot = b.transform().find(c.action);
        EXPECT_EQ(bob.transform().parent(), spot);
        scenetest::expectNear(bob.transform().position(), spot->position());
        // Nobody but the local player gets health or a message.
        EXPECT_EQ(gameMessages("restAndGetHealth"), 0);
    }
}

TEST_F(InteractionTest, WalkingSeatTurnsPhysicsBackOnlyWhenTheWalkOffHasEnded) {
    InteractiveObject& b = bench("Sofa", {"Sit"}, {}, false, true);
    auto& body = player->gameObject().addComponent<engine::Rigidbody>();
    auto* collider = player->getComponent<engine::Collider>();
    const glm::vec3 stood = playerPos();
    ASSERT_TRUE(b.beInteractedByViaUI("Sit", *me));
    EXPECT_TRUE(body.isKinematic());
    EXPECT_TRUE(collider->isTrigger);
    frames(49);
    EXPECT_TRUE(player->isMovingTo());
    frames(1);
    // The walk eases in (a share of the way left each frame), so it ends within a hair of the seat.
    EXPECT_LT(glm::distance(playerPos(), b.transform().find("Sit")->position()), 0.01f);

    me->exitInteractionMode();
    // The walk off takes its 50 frames; the move ends, and physics comes back, on the frame after.
    frames(50);
    EXPECT_TRUE(body.isKinematic());
    frames(1);
    EXPECT_FALSE(body.isKinematic());
    EXPECT_FALSE(collider->isTrigger);
    // Up at the exit spot, not where it stood.
    EXPECT_LT(glm::distance(playerPos(), b.transform().find("ExitSpot")->position()), 0.01f);
    EXPECT_NE(playerPos(), stood + glm::vec3(0, 1, 0));

    // Without an exit spot: one unit above the old place, at once for a snapping seat.
    InteractiveObject& stool = bench("Stool", {"Sit"});
    const glm::vec3 before = playerPos();
    ASSERT_TRUE(stool.beInteractedByViaUI("Sit", *me));
    EXPECT_EQ(player->movingTransform().parent(), stool.transform().find("Sit"));
    me->exitInteractionMode();
    EXPECT_EQ(player->movingTransform().parent(), &eng.find("CharacterRoot")->transform());
    scenetest::expectNear(playerPos(), before + glm::vec3(0, 1, 0));
    EXPECT_FALSE(body.isKinematic());
}

TEST_F(InteractionTest, LocalPlayerRecoversWhileSeatedUntilFull) {
    struct Case {
        std::string name;
        float rate;
        bool requireVIP, hasToken;
        float life;
        std::string message;  // none: no message
        float lifeAfter11s;
    };
    const std::vector<Case> cases = {
        {"two ticks of 5 s", 10, false, false, 50, "restAndGetHealth", 70},
        {"clamped at the maximum, then the chain ends", 30, false, false, 90, "restAndGetHealth", 100},
        {"already full: the message, no health", 10, false, false, 100, "restAndGetHealth", 100},
        {"VIP seat without tokens", 10, true, false, 50, "vipsOnlyHealth", 50},
        {"VIP seat with tokens", 10, true, true, 50, "restAndGetHealth", 70},
        {"no rate: nothing at all", 0, true, false, 50, "", 50},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InteractiveObject& b = bench("Bed" + std::to_string(++n), {"Sleep"});
        seatOf(b).recoveryRate = c.rate;
        seatOf(b).requireVIP = c.requireVIP;
        engine::GameObject* token = nullptr;
        if (c.hasToken) {
            token = &eng.createObject("VipToken", &player->transform());
            token->setActive(false);
            token->addComponent<game::VipToken>();
        }
        player->setMaxLife(100);
        player->setLife(c.life);
        const int rest = gameMessages("restAndGetHealth"), vip = gameMessages("vipsOnlyHealth");
        ASSERT_TRUE(b.beInteractedByViaUI("Sleep", *me));
        EXPECT_EQ(gameMessages("restAndGetHealth") - rest, c.message == "restAndGetHealth" ? 1 : 0);
        EXPECT_EQ(gameMessages("vipsOnlyHealth") - vip, c.message == "vipsOnlyHealth" ? 1 : 0);
        eng.runFor(4.9);
        EXPECT_FLOAT_EQ(player->getLife(), c.life);
        eng.runFor(6.2);
        EXPECT_FLOAT_EQ(player->getLife(), c.lifeAfter11s);
        // Hurt while seated after the chain ended: no more health.
        player->setLife(40);
        eng.runFor(5.1);
        EXPECT_FLOAT_EQ(player->getLife(), c.lifeAfter11s < 100 && c.lifeAfter11s != c.life ? 50 : 40);
        me->exitInteractionMode();
        if (token) eng.destroy(token);
        eng.runFor(6);
    }
}

TEST_F(InteractionTest, SittingAgainWithinFiveSecondsKeepsOneRecoveryChain) {
    InteractiveObject& b = bench("Bench", {"Sit"});
    seatOf(b).recoveryRate = 10;
    player->setLife(20);
    ASSERT_TRUE(b.beInteractedByViaUI("Sit", *me));
    eng.runFor(2);
    me->exitInteractionMode();
    ASSERT_TRUE(b.beInteractedByViaUI("Sit", *me));
    // The first sitting's tick (at 5 s) finds a newer sitting and ends; the second ticks at 7 s.
    eng.runFor(3.5);
    EXPECT_FLOAT_EQ(player->getLife(), 20);
    eng.runFor(2);
    EXPECT_FLOAT_EQ(player->getLife(), 30);
    eng.runFor(5);
    EXPECT_FLOAT_EQ(player->getLife(), 40);
}

TEST_F(InteractionTest, SeatWithoutItsSpotWarnsAndSeatsNobody) {
    InteractiveObject& b = bench("Broken", {"Sit"});
    eng.destroyImmediate(&b.transform().find("Sit")->gameObject());
    const glm::vec3 stood = playerPos();
    ASSERT_TRUE(b.beInteractedByViaUI("Sit", *me));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "seat Sit of Broken has no spot"));
    EXPECT_FALSE(me->isInteracting());
    EXPECT_EQ(b.occupantOf("Sit"), nullptr);
    scenetest::expectNear(playerPos(), stood);
}

TEST_F(InteractionTest, TravellingToAnotherSceneGetsUpFirst) {
    InteractiveObject& b = bench("Bench", {"Sit"});
    std::vector<std::string> loaded;
    game::NetworkCore::loadLevel = [&](std::string_view scene) { loaded.emplace_back(scene); };
    ASSERT_TRUE(b.beInteractedByViaUI("Sit", *me));
    player->gotoLevel(false, "BD_Infirmary");
    EXPECT_FALSE(me->isInteracting());  // at once, before the load step a second later
    eng.runFor(1.1, 0.1);
    game::NetworkCore::loadLevel = nullptr;
    EXPECT_EQ(loaded, std::vector<std::string>{"BD_Infirmary"});
    EXPECT_FALSE(me->isInteracting());
    EXPECT_EQ(b.occupantOf("Sit"), nullptr);
    EXPECT_EQ(player->movingTransform().parent(), &eng.find("CharacterRoot")->transform());
}

TEST_F(InteractionTest, HomeBaseBenchOpensItsMenuWhenThePlayerWalksIntoIt) {
    enter("BD_Infirmary");
    engine::GameObject* bench = eng.find("Bench_1");
    ASSERT_NE(bench, nullptr);
    player->setPosition(bench->transform().position() + glm::vec3(-4, 0, -1));
    frames(2);
    EXPECT_EQ(me->interactiveObjectUI.get(), nullptr);
    player->setPosition(bench->transform().position() + glm::vec3(-1, 0, -1));
    frames(2);
    ASSERT_NE(me->interactiveObjectUI.get(), nullptr);
    EXPECT_EQ(shownOptions(), std::vector<std::string>{"Sit"});
}

} // namespace
} // namespace worldtest
