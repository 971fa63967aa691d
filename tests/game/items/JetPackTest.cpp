// The jet pack on the local player under a fixed clock: thrust switching, the energy it costs, its end by
// itself and by bagging, and the flames and sounds of the pack.

#include "ItemFixture.h"

#include "items/JetPack.h"

#include "engine/Scene.h"
#include "engine/world/Animator.h"
#include "engine/world/AnimatorController.h"
#include "engine/world/LegacyAnimation.h"
#include "engine/world/Media.h"

namespace itemtest {
namespace {

// Counts how often its object came on: the idle flames' particles restart that way.
class EnableCounter : public engine::Component {
public:
    // Tests compare this with a count taken earlier, because the object already comes on once or
    // more while the pack is built and worn.
    int enables = 0;
    void onEnable() override { ++enables; }
};

class JetPackTest : public ItemTest {
protected:
    JetPackTest() {
        // The template below names this type by its string, so the type has to be registered
        // before a pack is made from it.
        engine::ComponentTypes::add<EnableCounter>("EnableCounter");
        VorlikItem::ignoreCapacity = true;
        // The template has two audio sources, one on the pack itself and one on Thruster. Both
        // have playOnAwake off, so a playing source can only have been started by the pack. The
        // two fire children carry the names by which the tests look them up.
        eng.resources().registerTemplate(
            "armor/Jet Pack",
            {{"name", "Jet Pack"},
             {"components",
              {{{"type", "JetPack"}, {"fields", {{"isParticles", true}, {"isAnims", true}, {"isPlayAllSounds", true}}}},
               {{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}}}}}},
             {"children",
              {{{"name", "flyingFire"}},
               {{"name", "idleFire"}, {"components", {{{"type", "EnableCounter"}}}}},
               {{"name", "Thruster"},
                {"components",
                 {{{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}}}},
                  {{"type", "Animation"},
                   {"fields", {{"clips", {{{"name", "Idle"}, {"length", 1}, {"loop", true}},
                                             {{"name", "Action"}, {"length", 1}, {"loop", true}}}}}}}}}}}}});
        std::string error;
        // One bool parameter and one state are enough here: the tests read back the parameter the
        // pack sets, not a flight pose.
        controller = engine::AnimatorController::fromJson(
            nlohmann::json::parse(R"({"name": "Flyer", "parameters": [{"name": "jetpack", "type": "bool"}],
                                      "clips": [{"name": "Idle", "length": 1}],
                                      "layers": [{"name": "Base Layer", "defaultState": "Idle",
                                                  "states": [{"name": "Idle", "clip": "Idle"}]}]})"),
            error);
        eng.createObject("CharacterRoot");
        engine::GameObject& o = eng.createObject("Player");
        o.setTag("Player");
        o.addComponent<engine::Animator>().setController(controller);
        me = &o.addComponent<game::PlayerAttackComponent>();
        engine::GameObject& model = eng.createObject("model", &o.transform());
        eng.createObject("Bone_001", &model.transform()).setTag("playerLimb");
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(me);
        // The energy figures in the tests rest on this 50. At 5 a payment, nine payments leave 5,
        // which is under the limit of seven.
        me->setMaxEnergy(50);
        me->setEnergy(50);
        eng.step(0.02);  // the player's start: its energy refill ticks once a second from now
        // Picking up comes before use, and use is what puts the pack on. Each test therefore
        // starts with a pack that is worn but not yet flying.
        pack = &make<game::JetPack>("Jet Pack");
        EXPECT_TRUE(pack->pickUp(*me));
        EXPECT_TRUE(pack->useItem(me));
    }

    // The name must be that of an existing child, since the result of find is dereferenced
    // directly.
    engine::GameObject& child(const char* name) { return pack->transform().find(name)->gameObject(); }
    std::vector<engine::AudioSource*> sounds() { return pack->gameObject().getComponentsInChildren<engine::AudioSource>(true); }
    bool jetBool() { return me->getComponent<engine::Animator>()->getBool(game::AttackComponent::JETPACK_HASH); }
    // Runs the clock in fixed steps of 0.01 s.
    void run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest count, so a quotient just under a whole
        // number loses no step: 0.4 s gives 40 steps.
        for (int i = 0; i < int(seconds / 0.01 + 0.5); ++i) eng.step(0.01);
    }

    std::shared_ptr<engine::AnimatorController> controller;
    // Neither pointer owns anything. The player and the pack belong to the engine's objects and
    // are set once in the constructor.
    game::PlayerAttackComponent* me = nullptr;
    game::JetPack* pack = nullptr;
};

TEST_F(JetPackTest, WearingFindsTheFlamesAndHidesTheFlightOnesAndThrustShowsThemWithSoundAndAnimation) {
    EXPECT_EQ(me->jetPack.get(), pack);
    ASSERT_EQ(pack->jetFires.size(), 1u);
    ASSERT_EQ(pack->idleFires.size(), 1u);
    // Two sources: the pack's own and the one on its Thruster child.
    EXPECT_EQ(pack->audioSources.size(), 2u);
    EXPECT_FALSE(child("flyingFire").activeSelf());
    EXPECT_TRUE(child("idleFire").activeSelf());

    // The press goes through the player, which hands it to the worn pack. This checks both the
    // player's mode and the pack's own state.
    me->onDPressed();
    EXPECT_TRUE(pack->isFlying);
    EXPECT_TRUE(me->isJetPropelMode);
    EXPECT_FALSE(me->isRun);  // the button flies instead of running
    EXPECT_TRUE(jetBool());
    EXPECT_TRUE(child("flyingFire").activeSelf());
    for (engine::AudioSource* s : sounds()) EXPECT_TRUE(s->isPlaying());
    // The animation gets time to change over. Payments in these 0.4 s come to about 25 of the 50
    // energy, so the pack is still flying when the button is released.
    run(0.4);
    EXPECT_TRUE(pack->packAnimation->isPlaying("Action"));

    me->onDReleased();
    EXPECT_FALSE(pack->isFlying);
    EXPECT_FALSE(me->isJetPropelMode);
    EXPECT_FALSE(jetBool());
    EXPECT_FALSE(child("flyingFire").activeSelf());
    for (engine::AudioSource* s : sounds()) EXPECT_FALSE(s->isPlaying());
    run(0.4);
    EXPECT_TRUE(pack->packAnimation->isPlaying("Idle"));
}

TEST_F(JetPackTest, FlightCostsFivePerTenthOfASecondAndEndsByItselfAtSevenOrLess) {
    // Every energy change with its time: the flight's payments, and the fighter's own refill of 5 a second.
    std::vector<std::pair<double, float>> changes;
    // The callback stores the difference from the previous value, so the sign alone tells a
    // payment from a refill.
    float last = me->getEnergy();
    me->onEnergyChanged = [&] {
        changes.emplace_back(eng.timeAsDouble(), me->getEnergy() - last);
        last = me->getEnergy();
    };
    const double start = eng.timeAsDouble();
    // The flight is started on the pack directly. The first payment falls inside this call, before
    // the clock moves.
    pack->startFlying();
    EXPECT_FLOAT_EQ(me->getEnergy(), 45);  // the first payment at once
    run(0.3);
    // A second press while flying restarts nothing: no second routine, no sound again.
    for (engine::AudioSource* s : sounds()) s->stop();
    pack->startFlying();
    for (engine::AudioSource* s : sounds()) EXPECT_FALSE(s->isPlaying());
    ASSERT_TRUE(eng.runUntil([&] { return !pack->isFlying; }, 3.0, 0.01));
    EXPECT_FALSE(me->isJetPropelMode);
    EXPECT_FLOAT_EQ(me->getEnergy(), 5);
    // A refill gives back exactly one payment, so each one buys the flight one payment more. With
    // one refill, ten payments leave 50 + 5 - 50 = 5. The difference is thus nine however many
    // refills fall into the flight.
    int payments = 0, refills = 0;
    // Clock times are not negative, so -1 marks that no payment has been seen yet and the first
    // one has no gap to check.
    double previousPayment = -1;
    for (auto [time, change] : changes) {
        if (change > 0) {
            ++refills;
            continue;
        }
        EXPECT_FLOAT_EQ(change, -5);
        if (previousPayment >= 0) EXPECT_GE(time - previousPayment, 0.1 - 1e-6);  // one routine only
        previousPayment = time;
        ++payments;
    }
    // From 50, nine payments leave 5 and the check after them stops the flight.
    EXPECT_EQ(payments - refills, 9);
    // The first payment is at 0 s and the ninth at 0.8 s, and the check that ends the flight comes
    // a tenth later. The small slack absorbs rounding in the summed clock.
    EXPECT_GE(eng.timeAsDouble() - start, 0.9 - 1e-6);
    const float after = me->getEnergy();
    run(0.3);
    // The comparison allows a rise because the player's own refill may still come due in this
    // time.
    EXPECT_GE(me->getEnergy(), after);  // no payment once stopped
}

TEST_F(JetPackTest, APackOfRandomSoundsPlaysOneOfThem) {
    // The play-all flag has to go off as well, or both sources would sound. The pack is already
    // worn, so this also shows that the flags are read at each start.
    pack->isPlayAllSounds = false;
    pack->isPlayRandomSounds = true;
    // The pick is random, so several starts are tried. No time passes between them, and five first
    // payments take the energy from 50 to 25, well above the limit.
    for (int i = 0; i < 5; ++i) {
        pack->startFlying();
        int playing = 0;
        for (engine::AudioSource* s : sounds()) playing += s->isPlaying() ? 1 : 0;
        EXPECT_EQ(playing, 1);
        // Without this stop the next start would find the pack flying and do nothing.
        pack->stopFlying();
    }
}

TEST_F(JetPackTest, ThrustWithSevenEnergyOrLessStopsInTheSameFrame) {
    // Exactly seven pins the limit as inclusive; the long flight ends at 5 and could not show
    // that. The energy staying at 7 shows that the check comes before the first payment.
    me->setEnergy(7);
    me->onDPressed();
    EXPECT_FALSE(pack->isFlying);
    EXPECT_FALSE(me->isJetPropelMode);
    EXPECT_FALSE(jetBool());
    EXPECT_FALSE(child("flyingFire").activeSelf());
    EXPECT_FLOAT_EQ(me->getEnergy(), 7);
}

TEST_F(JetPackTest, BaggingMidFlightStopsItAndTheFighterNoLongerWearsThePack) {
    pack->startFlying();
    // Roughly 35 energy is left after 0.2 s, so it is the bagging that ends the flight and not a
    // lack of energy.
    run(0.2);
    ASSERT_TRUE(pack->placeInBag(true));
    EXPECT_EQ(me->jetPack.get(), nullptr);
    EXPECT_FALSE(pack->isFlying);
    EXPECT_FALSE(me->isJetPropelMode);
    const float left = me->getEnergy();
    run(0.3);
    // Exact equality works because the whole test runs for half a second, too short for the
    // once-a-second refill to come due after the start.
    EXPECT_FLOAT_EQ(me->getEnergy(), left);
    me->onDPressed();  // without a pack the button runs again
    EXPECT_TRUE(me->isRun);
    EXPECT_FALSE(pack->isFlying);

    // The pack is put on again so that dropping, the other way to lose it, is shown to clear the
    // player's reference too.
    ASSERT_TRUE(pack->useItem(me));
    pack->drop(false, true);
    EXPECT_EQ(me->jetPack.get(), nullptr);
}

TEST_F(JetPackTest, TheIdleFlamesComeOnAgainAfterASceneLoad) {
    const int before = child("idleFire").getComponent<EnableCounter>()->enables;
    eng.scenes().registerScene("Other", [](engine::Scene&) {});
    // An additive load leaves the player and the worn pack in place, so the same idle flame can be
    // counted before and after.
    eng.scenes().loadScene("Other", engine::LoadSceneMode::Additive);
    run(0.1);
    // Exactly one more: the flames go off and on a single time for the load, and they end switched
    // on.
    EXPECT_EQ(child("idleFire").getComponent<EnableCounter>()->enables, before + 1);
    EXPECT_TRUE(child("idleFire").activeSelf());
}

} // namespace
} // namespace itemtest
