// The local player's frame: the queued actions of the other fighters, the slow tick (rage trickle, scan,
// rescue, auto zoom) and tap targeting.

#include "PlayerFixture.h"

#include "combat/BreakableProp.h"
#include "inventory/InventoryUI_New.h"

#include "actors/NACManager.h"
#include "player/MyJoystick.h"

#include <engine/world/Camera.h>
#include <engine/world/Input.h>
#include <engine/world/Quality.h>
#include <ui/ToolkitControls.h>
#include <ui/UiDump.h>

namespace playertest {
namespace {

TEST_F(PlayerTest, QueuedActionsRunOnePerWindowAlsoWhileDead) {
    int ran = 0;
    // Each action only counts itself, so the counter shows how many were taken from the queue so
    // far.
    for (int i = 0; i < 5; ++i) game::EnemyAttackComponent::things.push_back([&] { ++ran; });
    player->isDead = true;
    eng.step(0.025);
    const int first = ran;
    EXPECT_EQ(first, 1);
    // After another 0.01 s nothing more has run: elapsed time paces the queue, not the number of
    // frames. Steps of 0.025 s are long enough to release one action each.
    eng.step(0.01);  // the same window
    EXPECT_EQ(ran, first);
    for (int i = 1; i < 5; ++i) {
        eng.step(0.025);
        EXPECT_EQ(ran, first + i);
    }
    EXPECT_TRUE(game::EnemyAttackComponent::things.empty());
}

TEST_F(PlayerTest, TheSlowTickTricklesRageBelowTenAndHoldsTheAutoZoom) {
    player->setRage(9.8f);
    eng.runFor(2.1);
    // One trickle adds 0.5, and the limit is tested before adding, so 9.8 ends at 10.3. From
    // there, as from exactly 10, nothing more is added.
    EXPECT_NEAR(player->getRage(), 10.3f, 1e-4f);
    player->setRage(10.0f);
    eng.runFor(2.1);
    EXPECT_FLOAT_EQ(player->getRage(), 10.0f);
    EXPECT_TRUE(game::PlayerAttackComponent::stopAutoZoom);  // auto zoom off by default

    // The flag is worked out again on the slow tick, so each change below is followed by 2.1 s,
    // enough for a tick to pass.
    game::PlayerAttackComponent::disableAutoZoom = false;
    eng.runFor(2.1);
    EXPECT_FALSE(game::PlayerAttackComponent::stopAutoZoom);
    game::NPCAttackComponent& near = npc("near", 2, {0, 0, 10});
    // Distance alone does not hold the zoom; the fighter must also be hostile to the player.
    near.isEnemyWithPlayer = true;
    eng.runFor(2.1);
    EXPECT_TRUE(game::PlayerAttackComponent::stopAutoZoom);
    near.isEnemyWithPlayer = false;  // near but friendly
    eng.runFor(2.1);
    EXPECT_FALSE(game::PlayerAttackComponent::stopAutoZoom);
}

TEST_F(PlayerTest, OnlyTheFirstFewNearEnemiesShowTheirShadow) {
    // The limit is static, so it is saved here and restored at the end.
    const int cap = game::NACManager::maxNumberOfNormalNACs;
    game::NACManager::maxNumberOfNormalNACs = 3;
    std::vector<game::NPCAttackComponent*> nearOnes;
    // All five stand within 11 units, so only the limit of 3 can keep two of them without a
    // shadow. The sum below counts how many show one, not which.
    for (int i = 0; i < 5; ++i) nearOnes.push_back(&npc("n" + std::to_string(i), 2, {float(i), 0, 10}));
    game::NPCAttackComponent& far = npc("far", 2, {0, 0, 30});
    // Set beforehand, so that the scan has to switch it off rather than merely leave it off.
    far.shadowVisible = true;
    eng.runFor(2.1);
    int shown = 0;
    for (auto* n : nearOnes) shown += n->shadowVisible;
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(far.shadowVisible);
    game::NACManager::maxNumberOfNormalNACs = cap;
}

TEST_F(PlayerTest, AFallenPlayerIsRescuedOnlyWhenLoggedInAndNotConnecting) {
    enter("BD_HomeBase");
    struct Case { bool loggedIn, connecting, rescued; };
    for (Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        game::NetworkCore::isLoggedIn = c.loggedIn;
        game::NetworkCore::isConnecting = c.connecting;
        // Just below the height of -15 that the check uses, and set again for each case. Being
        // logged in is not enough while connecting; only the last case lifts the player back above
        // the line.
        player->movingTransform().setPosition({0, -15.1f, 0});
        eng.runFor(2.1);
        EXPECT_EQ(player->movingTransform().position().y > -15.0f, c.rescued) << c.loggedIn << c.connecting;
    }
}

TEST_F(PlayerTest, EscapeAsksToExitAndASeatedPlayerStaysSquareOnItsSeat) {
    // Input is enabled first, so that the key press reaches the player.
    game::ZELUtil::inputable = true;
    engine::Input::pressKey(engine::KeyCode::Escape);
    eng.step(0.02);
    eng.step(0.02);
    engine::GameObject* box = eng.find("ConfirmationUI");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(ui::dumpUi(*box).find("Exit the game?"), std::string::npos);

    engine::Transform& seat = player->movingTransform();
    seat.setLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)));
    eng.step(0.02);
    // A quaternion here is written w first, so (1, 0, 0, 0) is no rotation. The turn of 20 degrees
    // must survive a frame on foot, or the seated check below would prove nothing.
    EXPECT_NE(seat.localRotation(), glm::quat(1, 0, 0, 0));  // on foot it may turn
    auto& car = eng.createObject("Car");
    // A reference to some component is enough to count as seated; the collider merely serves as
    // the vehicle.
    player->passengerVehicle = engine::Ref<engine::Component>(&car.addComponent<engine::BoxCollider>());
    eng.step(0.02);
    EXPECT_EQ(seat.localRotation(), glm::quat(1, 0, 0, 0));
}

// Records the messages an info button sends it.
class InfoReceiver : public engine::Component {
public:
    std::vector<std::string> got;
    // Keeps each message name in order and reports it as handled; the argument is ignored.
    bool onMessage(std::string_view message, const engine::MessageArg&) override {
        got.emplace_back(message);
        return true;
    }
};

// Sets up a view in which a tap at the screen centre can reach a target. The camera stands at x =
// 100, and the constructor opens all three conditions for a fight, so a test only has to close the
// one it is about.
class TapTest : public PlayerTest {
protected:
    TapTest() {
        // The tap camera stands in for the rig's own.
        eng.find("PlayerCamera")->setTag("Untagged");
        auto& cam = eng.createObject("TapCamera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({100, 1, 0});
        cam.addComponent<engine::Camera>();
        game::QuestInitializer::invincibleCountDownOver = true;
        player->isCanAttack = true;
        player->isInPeaceArea = false;
    }
    // A finger down and up again at the screen centre, where the camera looks along +z.
    void tapCentre() {
        // Starts each tap from idle, whatever state an earlier tap left the player in.
        player->currentSubState = game::AttackComponent::IDLE_SUBSTATE;
        const glm::vec2 centre(engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f);
        engine::Input::touchDown(3, centre);
        // Down and up come before the next frame, so the whole tap has to be recognised from a
        // single frame's input.
        engine::Input::touchUp(3);
        for (int i = 0; i < 3; ++i) eng.step(0.02);
    }
    game::NPCAttackComponent& foeAhead() {
        // Straight ahead of the camera at (100, 1, 0), 10 units along +z. The frame at the end
        // runs before the caller taps.
        game::NPCAttackComponent& foe = npc("foe", 2, {100, 1, 10});
        foe.gameObject().addComponent<engine::BoxCollider>().size = {2, 2, 2};
        eng.step(0.02);
        return foe;
    }
};

TEST_F(TapTest, ATapOnAFighterTargetsItOnlyWhereFightsMayStart) {
    game::NPCAttackComponent& foe = foeAhead();
    struct Case { const char* what; bool peace, countdownOver, canAttack, targets; };
    // Each of the first three rows closes one condition and leaves the other two open, so any one
    // of them is enough to refuse the target.
    const Case cases[] = {
        {"peace area", true, true, true, false},
        {"invincible start", false, false, true, false},
        {"scene without fights", false, true, false, false},
        {"open fight", false, true, true, true},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that a target from an earlier one cannot pass for a new hit.
        player->setTarget(nullptr);
        player->isInPeaceArea = c.peace;
        game::QuestInitializer::invincibleCountDownOver = c.countdownOver;
        player->isCanAttack = c.canAttack;
        tapCentre();
        EXPECT_EQ(player->getTarget() == &foe, c.targets) << c.what;
    }
}

TEST_F(TapTest, NoTargetIsTakenWhileTheInventoryIsOpen) {
    game::NPCAttackComponent& foe = foeAhead();
    game::ZELUtil::inputable = true;
    player->inventory();
    for (int i = 0; i < 3; ++i) eng.step(0.02);
    ASSERT_TRUE(game::ZELUtil::isScreenOpen<game::InventoryUI_New>());
    tapCentre();
    EXPECT_EQ(player->getTarget(), nullptr);
    game::InventoryUI_New::instance->Close();
    for (int i = 0; i < 3; ++i) eng.step(0.02);
    // The same tap at the same place now succeeds, which shows that the open screen stopped the
    // first one and not a missed aim.
    tapCentre();
    EXPECT_EQ(player->getTarget(), &foe);
}

TEST_F(PlayerTest, BeatDownsCountAgainstATargetThatIsNoProp) {
    auto& prop = eng.createObject("TrashCan").addComponent<game::BreakableProp>();
    game::NPCAttackComponent& foe = npc("foe", 2);
    const int before = player->getBeatDowns();
    // A prop can be the target, but a beat-down against it leaves the count as it was; against the
    // fighter it adds one.
    player->setTarget(&prop);
    player->addBeatDown();
    EXPECT_EQ(player->getBeatDowns(), before);
    player->setTarget(&foe);
    player->addBeatDown();
    EXPECT_EQ(player->getBeatDowns(), before + 1);
}

TEST_F(TapTest, AnInfoButtonForwardsItsMessageEvenInAPeaceArea) {
    auto& receiver = eng.createObject("InfoHolder").addComponent<InfoReceiver>();
    auto& button = eng.createObject("InfoButton");
    button.transform().setPosition({100, 1, 8});
    button.addComponent<engine::BoxCollider>().size = {2, 2, 1};
    auto& message = button.addComponent<ui::UIButtonMessage>();
    message.target = engine::Ref<engine::GameObject>(&receiver.gameObject());
    message.functionName = "onInfo";
    // Peace refuses fighters as targets, but it must not silence information buttons.
    player->isInPeaceArea = true;
    eng.step(0.02);
    tapCentre();
    // Exactly one entry: the finger going down and coming up must not send the message twice.
    EXPECT_EQ(receiver.got, (std::vector<std::string>{"onInfo"}));
}

TEST_F(TapTest, ATapOnTheStickTargetsNothingBehindIt) {
    auto* stick = eng.find("LeftJoystick")->getComponent<game::MyJoystick>();
    // The stick has to be bound to this player for the check below to mean anything.
    ASSERT_EQ(stick->attackComponent.get(), player);
    // A foe straight behind the stick's centre.
    const glm::vec2 onStick = stick->restRect.center();
    // The foe is put 10 units along the ray through the stick's centre, so a tap there would hit
    // it if the stick did not keep the touch.
    const engine::Ray ray = engine::Camera::main()->screenPointToRay({onStick.x, onStick.y, 0});
    game::NPCAttackComponent& foe = npc("foe", 2, ray.origin + ray.direction * 10.0f);
    foe.gameObject().addComponent<engine::BoxCollider>().size = {2, 2, 2};
    auto tap = [&] {
        player->currentSubState = game::AttackComponent::IDLE_SUBSTATE;
        engine::Input::touchDown(3, onStick);
        engine::Input::touchUp(3);
        for (int i = 0; i < 3; ++i) eng.step(0.02);
    };
    tap();
    EXPECT_EQ(player->getTarget(), nullptr);
    // With the stick hidden, the identical tap goes through to the foe, which proves that the foe
    // could be hit all along.
    stick->hide();
    tap();
    EXPECT_EQ(player->getTarget(), &foe);
}

} // namespace
} // namespace playertest
