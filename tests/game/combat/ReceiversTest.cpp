// Animation events on a character's model and the hit sounds of weapons and limbs.

#include "CombatFixture.h"

#include "combat/HitReceivers.h"

namespace {

using combattest::CombatTest;
using game::AttackComponent;

// Counts the virtual reactions the events reach.
class CountingFighter : public AttackComponent {
public:
    int fightSounds = 0;
    int attackEvents = 0;
    void playFightSound() override { ++fightSounds; }
    void onAttackAnimEvent() override { ++attackEvents; }
};

const char* EVENT_CONTROLLER = R"({
  "name": "Walker", "parameters": [],
  "clips": [{"name": "Walk", "length": 1.0, "loop": true, "events": [{"time": 0.5, "function": "playFootSound"}]}],
  "layers": [{"name": "Base Layer", "defaultState": "Walk", "states": [{"name": "Walk", "clip": "Walk"}]}]
})";

using ReceiversTest = CombatTest;

TEST_F(ReceiversTest, TheSevenAnimationEventsReachTheRootFighter) {
    engine::GameObject& root = eng.createObject("kid");
    auto& source = root.addComponent<engine::AudioSource>();
    auto& f = root.addComponent<CountingFighter>();
    f.swimSounds = {engine::AudioClip::named("longSplash", 5)};
    f.footSteps = {engine::AudioClip::named("longStep", 5)};
    engine::GameObject& model = eng.createObject("model", &root.transform());
    auto& receiver = model.addComponent<game::AnimEventReceiver>();
    EXPECT_EQ(receiver.rootFighter.get(), &f);

    const int shared = util->effectsSource->oneShotCount();
    model.sendMessage("playSwimSound1");
    model.sendMessage("playFootSound");
    EXPECT_EQ(source.oneShots().size(), 1u);  // the step; a swim sounds on the utility service's source
    EXPECT_EQ(util->effectsSource->oneShotCount(), shared + 1);
    model.sendMessage("playJumpSound");
    model.sendMessage("onAttackAnimEvent");
    EXPECT_EQ(f.fightSounds, 1);
    EXPECT_EQ(f.attackEvents, 1);
    // The swooshes cost energy even with sound effects off.
    game::ZELUtil::soundFXOff = true;
    model.sendMessage("playSwooshSound");
    model.sendMessage("playWeaponSwooshSound");
    EXPECT_FLOAT_EQ(f.getEnergy(), 45);
    model.sendMessage("counterAOE");  // the area's template is content; none here, and nothing breaks
    EXPECT_FALSE(model.sendMessage("noSuchEvent"));
    game::ZELUtil::soundFXOff = false;

    // From a clip: the event fires through the animator.
    std::string error;
    auto walker = engine::AnimatorController::fromJson(nlohmann::json::parse(EVENT_CONTROLLER), error);
    ASSERT_TRUE(walker) << error;
    model.addComponent<engine::Animator>().setController(walker);
    eng.runFor(1.0);
    EXPECT_EQ(source.oneShots().size(), 2u);

    // A receiver of a character without fighter does nothing.
    engine::GameObject& prop = eng.createObject("prop");
    auto& idle = prop.addComponent<game::AnimEventReceiver>();
    EXPECT_FALSE(prop.sendMessage("playSwooshSound"));
    EXPECT_EQ(idle.rootFighter.get(), nullptr);
}

TEST_F(ReceiversTest, AWeaponSoundsByChanceOnlyWhileItsHolderAttacks) {
    auto& holder = fighter("holder", {5, 0, 0});
    engine::GameObject& bat = eng.createObject("bat", &holder.transform());
    auto& w = bat.addComponent<game::Weapon>();
    w.owner = engine::Ref<AttackComponent>(&holder);
    auto& source = bat.addComponent<engine::AudioSource>();
    auto& batCollider = bat.addComponent<engine::SphereCollider>();
    auto& sound = bat.addComponent<game::playSoundWhenHit>();
    sound.clip = engine::AudioClip::named("bonk");
    eng.step(0.02);  // start: takes the weapon, its source, the holder's collider and the owner
    EXPECT_EQ(sound.ownerFighter.get(), &holder);
    EXPECT_EQ(sound.ownCollider.get(), holder.getBodyCollider());
    auto& wall = eng.createObject("wall").addComponent<engine::BoxCollider>();

    sound.onTriggerEnter(wall);
    EXPECT_TRUE(source.oneShots().empty());  // idle
    holder.currentSubState = AttackComponent::BLOCK_SUBSTATE;
    sound.onTriggerEnter(wall);
    EXPECT_TRUE(source.oneShots().empty());
    holder.currentSubState = AttackComponent::ATTACK_SUBSTATE;
    sound.onTriggerEnter(*holder.getBodyCollider());
    EXPECT_TRUE(source.oneShots().empty());  // its holder's own body
    for (int i = 0; i < 600; ++i) sound.onTriggerEnter(wall);
    EXPECT_GT(source.oneShots().size(), 150u);  // about a third of 600
    EXPECT_LT(source.oneShots().size(), 250u);

    // With every contact sounding, the burst plays too.
    auto& burst = eng.createObject("burst").addComponent<engine::ParticleSystem>();
    burst.stop(true);
    sound.particle = engine::Ref<engine::ParticleSystem>(&burst);
    sound.chance = 1.1f;
    holder.currentSubState = AttackComponent::RAGE_ATTACK_SUBSTATE;
    sound.onTriggerEnter(wall);
    EXPECT_TRUE(burst.isPlaying());
    (void)batCollider;

    // A weapon that had no owner when it started stays silent.
    engine::GameObject& loose = eng.createObject("loose");
    auto& looseSource = loose.addComponent<engine::AudioSource>();
    loose.addComponent<game::Weapon>();
    auto& silent = loose.addComponent<game::playSoundWhenHit>();
    silent.clip = engine::AudioClip::named("bonk");
    silent.chance = 1.1f;
    eng.step(0.02);
    silent.onTriggerEnter(wall);
    EXPECT_TRUE(looseSource.oneShots().empty());
}

TEST_F(ReceiversTest, AnNpcsLimbSoundsOnEveryContactDuringAnAttack) {
    auto& npc = fighter("npc", {5, 0, 0}, 2);
    engine::GameObject& claw = eng.createObject("claw", &npc.transform());
    auto& source = claw.addComponent<engine::AudioSource>();
    auto& sound = claw.addComponent<game::playSoundWhenHitNPC>();
    sound.clip = engine::AudioClip::named("scratch");
    eng.step(0.02);
    EXPECT_EQ(sound.ownerFighter.get(), &npc);
    auto& wall = eng.createObject("wall").addComponent<engine::BoxCollider>();
    sound.onTriggerEnter(wall);
    EXPECT_TRUE(source.oneShots().empty());
    npc.currentSubState = AttackComponent::ATTACK_SUBSTATE;
    for (int i = 0; i < 5; ++i) sound.onTriggerEnter(wall);
    sound.onTriggerEnter(*npc.getBodyCollider());
    EXPECT_EQ(source.oneShots().size(), 5u);

    // Without a collider on its root there is no fighter to sound for.
    engine::GameObject& bare = eng.createObject("bare");
    bare.addComponent<AttackComponent>().currentSubState = AttackComponent::ATTACK_SUBSTATE;
    engine::GameObject& limb = eng.createObject("limb", &bare.transform());
    auto& limbSource = limb.addComponent<engine::AudioSource>();
    limb.addComponent<game::playSoundWhenHitNPC>().clip = engine::AudioClip::named("scratch");
    eng.step(0.02);
    limb.getComponent<game::playSoundWhenHitNPC>()->onTriggerEnter(wall);
    EXPECT_TRUE(limbSource.oneShots().empty());
}

} // namespace
