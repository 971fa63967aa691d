// The local player's firearm as another client hears it: a shot at that player's character, at a wall and
// into the air, each with its own announcements, and the shot replayed on the shooter's avatar.

#include "RemotesFixture.h"

#include "combat/HitReceivers.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"

#include "engine/world/Camera.h"
#include "engine/world/Physics.h"

namespace remotestest {
namespace {

using game::NetworkAttackComponent;

// SetUp puts Alice at the origin and Bob's avatar ten units down z, and arms Alice. A test then
// aims with shootAt and reads what reached Bob's client through bobGot.
class FirearmShotsTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        bobInRoom();
        // A static flag, so it outlives the test; TearDown sets it back to false.
        game::QuestInitializer::invincibleCountDownOver = true;
        game::ZELUtil::getPlayer();
        aliceMovesTo(0, 0, 0);
        bobMovesTo(0, 0, 10);
        // The avatar is looked up afresh on each poll because it may not exist yet, and the
        // pointer is cached only once a network position has arrived.
        ASSERT_TRUE(wait([&] { return character("bob") && character("bob")->hasNetworkPosition; }));
        bob_ = character("bob");
        bob_->setNetworkPosition({0, 0, 10}, false);
        // Bob's character has a body on the enemies' limb layer.
        engine::GameObject& limb = engine.createObject("bobLimb", &bob_->transform());
        limb.setLayer(11);
        limb.addComponent<engine::BoxCollider>().size = {2, 2, 2};
        // Links the limb's collider to Bob's component, so a hit on the box can be traced to his
        // character.
        limb.addComponent<game::HurtReceiver>().rootFighter = engine::Ref<game::AttackComponent>(bob_);
        limb_ = &limb;
        engine::GameObject& eye = engine.createObject("ShotCamera");
        me().playerCamera = engine::Ref<engine::Camera>(&eye.addComponent<engine::Camera>());
        crosshair_ = &engine.createObject("Crosshair");
        me().crosshair = engine::Ref<engine::GameObject>(crosshair_);
        gun_ = &engine.createObject("Gun").addComponent<game::RangedWeapon>();
        gun_->setLife(100);
        gun_->owner = engine::Ref<game::AttackComponent>(&me());
        me().currentWeapon = engine::Ref<game::Weapon>(gun_);
        auto& clip = engine.createObject("Clip").addComponent<game::AmmoClip>();
        clip.setCount(10);
        clip.owner = engine::Ref<game::AttackComponent>(&me());
        me().itemList.emplace_back(&clip);
        gun_->setLoadedAmmo(&clip);
    }
    void TearDown() override {
        game::QuestInitializer::invincibleCountDownOver = false;
        RemotesTest::TearDown();
    }

    // Counts over everything Bob has received since the events began collecting, so a caller takes
    // the count before an action and compares the difference.
    int bobGot(std::int16_t code) {
        int n = 0;
        for (const auto& e : bobEvents)
            if (e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == code) ++n;
        return n;
    }
    // One shot at the point from the camera at the player's height, a rate-limit gap after the last.
    void shootAt(const glm::vec3& point) {
        // Time advances before anything is placed, so movement during the gap cannot shift the
        // camera, limb or crosshair set below.
        advance(1.1);
        me().playerCamera->transform().setPosition({0, 1, 0});
        limb_->transform().setPosition({0, 1, 10});
        crosshair_->transform().setPosition(point);
        gun_->attack();
        flushToServer();
    }
    game::PlayerAttackComponent& me() { return *playerComponent; }

    // Non-owning pointers to engine objects, null until SetUp fills them.
    NetworkAttackComponent* bob_ = nullptr;
    engine::GameObject* limb_ = nullptr;
    engine::GameObject* crosshair_ = nullptr;
    game::RangedWeapon* gun_ = nullptr;
};

TEST_F(FirearmShotsTest, EachShotTellsTheOtherClientWhatItMet) {
    struct Case {
        const char* name;
        glm::vec3 aim;
        bool wall;
        // How many messages of each kind the shot should add at Bob's client.
        int shot, lookAt, bulletHit;
    };
    const Case cases[] = {
        {"at bob", {0, 1, 10}, false, 1, 1, 0},
        {"at a wall", {6, 1, 10}, true, 0, 0, 1},
        {"into the air", {0, 30, 10}, false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* wall = nullptr;
        if (c.wall) {
            wall = &engine.createObject("Wall");
            // The line from (0,1,0) to (6,1,10) reaches the wall's near face, z = 9, at x = 5.4,
            // inside its 5 to 7 span. Bob's limb spans only -1 to 1 in x, so it is not in the way.
            wall->transform().setPosition({6, 1, 10});
            wall->addComponent<engine::BoxCollider>().size = {2, 4, 2};
        }
        const int shot = bobGot(NetworkCore::ACTION_I_SHOT_U), look = bobGot(NetworkCore::ACTION_ANNOUNCE_LOOK_AT),
                  bullet = bobGot(NetworkCore::ACTION_ANNOUNCE_BULLET_HIT_POINT), state = bobGot(NetworkCore::ACTION_ANIM_STATE);
        shootAt(c.aim);
        // Each case is expected to bring one animation state, even the shot that hits nothing, so
        // its arrival shows that the shot got through.
        ASSERT_TRUE(wait([&] { return bobGot(NetworkCore::ACTION_ANIM_STATE) == state + 1; }));
        // The predicate never holds, so this just keeps polling for 150 ms. Late or surplus
        // messages get time to arrive, without which the expected zeros would prove little.
        wait([&] { return false; }, 150ms);
        EXPECT_EQ(bobGot(NetworkCore::ACTION_I_SHOT_U) - shot, c.shot);
        EXPECT_EQ(bobGot(NetworkCore::ACTION_ANNOUNCE_LOOK_AT) - look, c.lookAt);
        EXPECT_EQ(bobGot(NetworkCore::ACTION_ANNOUNCE_BULLET_HIT_POINT) - bullet, c.bulletHit);
        // Removed at once so that the next case starts with only Bob's limb in the scene.
        if (wall) engine.destroyImmediate(wall);
    }
    // Three cases, one round each: 10 - 3 = 7, whatever the shot met.
    EXPECT_EQ(gun_->loadedAmmo->getCount(), 7);
}

TEST_F(FirearmShotsTest, AnAvatarsReplayedShotOnlyShowsItselfAndSpendsNothing) {
    // Bob's client tells alice that bob fired: his avatar's firearm shows the shot, no ray, no rounds.
    auto& bobsGun = engine.createObject("BobsGun").addComponent<game::RangedWeapon>();
    // This gun is given an owner but no clip, so the replay has to work without loaded ammunition.
    bobsGun.owner = engine::Ref<game::AttackComponent>(bob_);
    bob_->currentWeapon = engine::Ref<game::Weapon>(&bobsGun);
    const float life = me().getLife();
    // Moves the clock on first, so a shot stamped later can exceed the 0.5 threshold used below.
    advance(0.5);
    bobSends(gs::Object()
                 .putShort("a", NetworkCore::ACTION_ANIM_STATE)
                 .putBool("g", true)
                 .putShort("t", NetworkCore::TARGET_ROOM)
                 .putText("playerName", "bob")
                 .putInt("h", 0)
                 .putFloat("r", 0));
    // The relay waits in the queue of the other fighters' actions, which game time works off.
    ASSERT_TRUE(wait([&] {
        // Game time moves 0.05 with each poll, so the queue is worked off while the test waits for
        // the message.
        advance(0.05, 0.05);
        return bobsGun.lastShotTime > 0.5f;
    }));
    EXPECT_LE(bobsGun.lastShotTime, engine.fixedTime());
    EXPECT_FLOAT_EQ(me().getLife(), life);
    // Alice's own clip still holds the 10 rounds from SetUp, so the replay did not draw on the
    // local player's ammunition.
    EXPECT_EQ(gun_->loadedAmmo->getCount(), 10);
}

} // namespace
} // namespace remotestest
