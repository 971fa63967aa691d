// Kills and beat-downs, the death timeline with its drops, and the zombie effect.

#include "CombatFixture.h"

#include "combat/NerdRageManager.h"

namespace {

using namespace combattest;
using game::AttackComponent;

// The tests share static state with the rest of the program, so the fixture sets it before each
// test and the destructor puts the counter back; a leftover value would change how many beat-downs
// a later test can score.
class DeathTest : public CombatTest {
public:
    DeathTest() {
        // Despite its name, this static counts the beat-downs scored since the last successful
        // save. At 9, addBeatDown() refuses further ones.
        game::AttackComponent::lootItemPriceBuffer = 0;
        game::NerdRageManager::isUsing = false;
        // A fixed seed makes the loot draws repeat from run to run.
        game::ZELUtil::seedLootRandom(3);
    }
    ~DeathTest() override { game::AttackComponent::lootItemPriceBuffer = 0; }

    // A single piece: the kind a pick-up puts on the fighter's list.
    game::VorlikItem& carried(AttackComponent& f, const std::string& name) {
        // Every piece gets an object of its own, so a test can destroy or pick up one without
        // touching the others.
        auto& item = eng.createObject(name).addComponent<game::UnGroupedItem>();
        item.carryingWeight = 0;  // weightless, so any number fits the bag
        item.pickUp(f);
        return item;
    }
};

// kill() takes no attacker: the credit goes to whoever the victim has as its target at that
// moment, which is why the target is set first.
TEST_F(DeathTest, KillCreditsTheTargetStopsTheDuelAndDiesOnce) {
    auto& victim = fighter("victim");
    auto& winner = fighter("winner", {0, 0, 2});
    victim.setTarget(&winner);
    victim.givesItemWhenDie = true;
    // Set by hand so that the check further down shows that kill() clears it.
    game::NerdRageManager::isUsing = true;
    victim.kill();
    EXPECT_TRUE(victim.isDead);
    EXPECT_EQ(victim.getLife(), 0);
    EXPECT_EQ(winner.getBeatDowns(), 1);
    EXPECT_FALSE(game::NerdRageManager::isUsing);
    EXPECT_FALSE(victim.getBodyCollider()->enabled());
    // Both entry points are called again on the dead fighter, because either one could credit the
    // winner a second time.
    victim.kill();
    victim.die();
    EXPECT_EQ(winner.getBeatDowns(), 1);  // no second beat-down
    // The buffer already holds 1 from the winner's beat-down, so it has to stay at 1 after this
    // kill.
    auto& nobodys = fighter("alone");
    nobodys.kill();
    EXPECT_EQ(game::AttackComponent::lootItemPriceBuffer, 1);  // a kill without a target credits nobody
}

// A beat-down raises two numbers: the fighter's own total and the static buffer. The cap looks at
// the buffer only, so zeroing it lets the total go on from 9 to 10 and does not reset it.
TEST_F(DeathTest, BeatDownsAreCappedBetweenSuccessfulSaves) {
    auto& winner = fighter("winner");
    for (int i = 0; i < 10; ++i) winner.addBeatDown();
    EXPECT_EQ(winner.getBeatDowns(), 9);  // the tenth is not counted
    game::AttackComponent::lootItemPriceBuffer = 0;  // what a successful save does (see the save test)
    winner.addBeatDown();
    EXPECT_EQ(winner.getBeatDowns(), 10);
}

// Nine beat-downs fill the buffer. A save without an answer must leave it full, and only the
// positive answer empties it, so beat-downs that never reached the server keep counting towards
// the cap.
TEST_F(DeathTest, OnlyASaveThatDidNotTimeOutLetsBeatDownsCountAgain) {
    auto& player = localPlayer();
    auto& hub = player.gameObject().addComponent<combattest::RecordingHub>();
    game::NetworkCore::isLoggedIn = true;
    auto& winner = fighter("winner");
    for (int i = 0; i < 9; ++i) winner.addBeatDown();
    player.save(std::nullopt, nullptr);
    // The run goes just past ten seconds, long enough for the save to give up waiting.
    eng.runFor(10.5, 0.1);  // no answer: the save times out and starts again
    EXPECT_EQ(game::AttackComponent::lootItemPriceBuffer, 9);
    winner.addBeatDown();
    EXPECT_EQ(winner.getBeatDowns(), 9);  // still capped
    // Makes sure a request really went out; otherwise the answer below would belong to nothing.
    ASSERT_FALSE(hub.sent.empty());
    // The answer is handed straight to the hub: "a" names the action it replies to and "res" says
    // that it succeeded.
    gs::Object answer;
    answer.putShort("a", game::NetworkCore::ACTION_SAVE_STATE).putBool("res", true);
    hub.onPluginMessage(answer);
    EXPECT_EQ(game::AttackComponent::lootItemPriceBuffer, 0);
    winner.addBeatDown();
    EXPECT_EQ(winner.getBeatDowns(), 10);
}

// A set onDead is called after 1 s and moves the rest of the timeline back by that second: sinking
// goes from 5 s to 6 s, removal from 8 s to 9 s. The checks sit 0.05 s either side of the start of
// sinking and about 0.15 s before and 0.05 s after the removal. Without onDead that is 4.95, 5.05,
// 7.85 and 8.05 s.
TEST_F(DeathTest, TimelineWithAndWithoutOnDead) {
    struct Case {
        const char* what;
        bool withOnDead;
        double sinksAt, goneAt;
    };
    const Case cases[] = {{"without onDead", false, 5, 8}, {"with onDead", true, 6, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = fighter("dying");
        auto& body = f.gameObject().addComponent<engine::Rigidbody>();
        f.awake();  // takes the body that came after
        // The reference turns false once the fighter is destroyed, so it can still be tested when
        // `f` may no longer be touched.
        engine::Ref<AttackComponent> ref(&f);
        // Stays at -1 if the callback never runs, which would fail the check for 1 s.
        double onDeadAt = -1;
        const double start = eng.time();
        if (c.withOnDead) f.onDead = [&] { onDeadAt = eng.time() - start; };
        f.die();
        // Gravity is off while the body lies there: its collider is disabled, so nothing would
        // hold it on the ground.
        EXPECT_FALSE(body.useGravity());
        eng.runFor(c.sinksAt - 0.05, 0.02);
        EXPECT_FALSE(body.useGravity());
        // The callback can only run on a step of 0.02 s, hence the tolerance of 0.03.
        if (c.withOnDead) EXPECT_NEAR(onDeadAt, 1, 0.03);
        eng.runFor(0.1, 0.02);
        EXPECT_TRUE(body.useGravity());  // sinking, the collider still off
        EXPECT_FALSE(f.getBodyCollider()->enabled());
        eng.runFor(2.8, 0.02);
        EXPECT_TRUE(ref);
        eng.runFor(0.2, 0.02);
        EXPECT_FALSE(ref);  // destroyed 3 s after it began to sink
    }
}

// Eleven items are dropped: ten carried ones at indices 0 to 9 and the worn weapon at index 10.
// Two are treated differently halfway through, so that the cleanup meets an item with a new owner
// and one that no longer exists.
TEST_F(DeathTest, DroppedItemsGoAtOnceAndUnclaimedOnesAreDestroyedTenSecondsLater) {
    auto& victim = fighter("victim", {3, 0, 4});
    auto& other = fighter("other");
    std::vector<engine::Ref<game::VorlikItem>> items;
    for (int i = 0; i < 10; ++i) items.emplace_back(&carried(victim, "item" + std::to_string(i)));
    auto& w = weapon(victim, 5);
    w.transform().setParent(&victim.transform(), false);  // worn: it drops where it is worn
    items.emplace_back(&w);
    // The weapon goes on the list by hand, since it was not picked up like the others.
    victim.itemList.emplace_back(&w);
    // Keeps the victim in the world for the whole test, so the items disappear through their own
    // timer and not together with their former owner.
    victim.deathSinkDelay = 60;
    victim.die();
    EXPECT_TRUE(victim.itemList.empty());
    EXPECT_TRUE(victim.equippedItems.empty());
    EXPECT_EQ(victim.currentWeapon.get(), nullptr);
    for (const auto& r : items) {
        ASSERT_TRUE(r);
        EXPECT_FALSE(victim.holdsItem(*r));  // the victim stays the last owner, but holds it no longer
        EXPECT_TRUE(r->gameObject().activeSelf());
        // The victim stands at (3, 0, 4), and the push adds 2 along z.
        EXPECT_EQ(r->transform().position(), glm::vec3(3, 0, 6));  // dropped at the owner, pushed off by 2
    }
    eng.runFor(5, 0.05);
    items[2]->pickUp(other);  // claimed meanwhile: spared
    eng.destroy(&items[3]->gameObject());  // gone already: skipped
    // 5 s and 5.1 s make 10.1 s, just past the ten-second limit.
    eng.runFor(5.1, 0.05);
    // Index 3 also reads as gone, but because the test destroyed it; index 2 is the only survivor.
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(bool(items[i]), i == 2) << i;
    EXPECT_EQ(other.getItemByName("item2"), items[2].get());
}

// givesItemWhenDie alone is not enough: both fighters have it set, but only the one whose
// getDropLevel() is overridden leaves loot.
TEST_F(DeathTest, RandomDropOnlyWithADropLevelAndUnclaimedLootGoesAfterTenSeconds) {
    struct Dropper : AttackComponent {
        int getDropLevel() const override { return 100; }
    };
    auto& base = fighter("base");
    base.givesItemWhenDie = true;
    base.die();
    auto& npc = fighter<Dropper>("npc", {1, 0, 1});
    npc.givesItemWhenDie = true;
    npc.die();
    std::vector<engine::Ref<game::VorlikItem>> loot;
    // Random loot is recognised by isForPlayerOnly; other items in the scene are passed over.
    for (game::VorlikItem* item : eng.findObjectsOfType<game::VorlikItem>())
        if (item->isForPlayerOnly) loot.emplace_back(item);
    ASSERT_EQ(loot.size(), 1u);  // the base fighter never drops loot
    // Random loot lies exactly where the fighter died, without the push that carried items get.
    EXPECT_EQ(loot[0]->transform().position(), glm::vec3(1, 0, 1));
    eng.runFor(9.9, 0.05);
    EXPECT_TRUE(loot[0]);
    eng.runFor(0.2, 0.05);
    EXPECT_FALSE(loot[0]);
}

// The second call comes at 4 s and does not restart the first ten seconds. Its 5 s are kept until
// the first wait ends at 10 s and are then waited out, so the effect ends at 15 s.
TEST_F(DeathTest, ZombieSecondsAddUpOverOneWearOffAndTheLookIsSavedOnce) {
    auto& f = fighter("z");
    // Prefix and voice differ from the zombie's "Z" and 1, so a missing restore would show.
    f.attackPrefix = "K";
    f.voiceType = 99;
    auto& renderer = f.gameObject().addComponent<engine::SkinnedMeshRenderer>();
    auto own = engine::Mesh::named("ownBody");
    auto zombie = engine::Mesh::named("zombieBody");
    // With a single mesh to choose from, the zombie look is known in advance.
    util->zombieMeshes = {zombie};
    // bodyMesh is what the renderer gets back when the effect ends.
    f.bodyMesh = own;
    renderer.setSharedMesh(own);
    const double start = eng.time();
    f.becomeZombie(10);
    EXPECT_TRUE(f.isZombiefied);
    EXPECT_EQ(f.attackPrefix, "Z");
    EXPECT_EQ(f.voiceType, 1);
    EXPECT_EQ(renderer.sharedMesh(), zombie);
    eng.runFor(4, 0.05);
    f.becomeZombie(5);  // the saved look stays the fighter's own
    // 4 s and 10.8 s make 14.8 s, still inside the effect; the next 0.4 s lead past its end at 15
    // s.
    eng.runFor(10.8, 0.05);
    EXPECT_TRUE(f.isZombiefied);
    eng.runFor(0.4, 0.05);
    EXPECT_FALSE(f.isZombiefied);
    EXPECT_NEAR(eng.time() - start, 15, 0.3);
    EXPECT_EQ(f.attackPrefix, "K");
    EXPECT_EQ(f.voiceType, 99);
    EXPECT_EQ(renderer.sharedMesh(), own);
    // The order proves that there is one wait at a time: the extension is only noted, and the 5 s
    // wait begins after the first "wearing out".
    const std::vector<std::string> expected = {
        "called becomeZombie", "zombie effect activated for 10s", "waiting for zombie effect to wear out in 10s",
        "called becomeZombie", "already zombie, extend: 5", "zombie effect wearing out",
        "waiting for zombie effect to wear out in 5s", "zombie effect wearing out", "no effects lined up.  Ending effect..."};
    std::vector<std::string> got;
    // "ombie" matches the word with a capital or a small z.
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::Info &&
            (line.text.find("ombie") != std::string::npos || line.text.find("effect") != std::string::npos))
            got.push_back(line.text);
    // The sizes must agree before the loop, which indexes `expected` by the length of `got`.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NE(got[i].find(expected[i]), std::string::npos) << got[i];
}

// With bodyMesh unset there is nothing to put back: the flag is cleared, but the renderer keeps
// the zombie mesh.
TEST_F(DeathTest, RestoringLeavesAnUnsetBodyMeshAlone) {
    auto& f = fighter("z");
    auto& renderer = f.gameObject().addComponent<engine::SkinnedMeshRenderer>();
    auto zombie = engine::Mesh::named("zombieBody");
    util->zombieMeshes = {zombie};
    f.becomeZombie(1);
    eng.runFor(1.2, 0.05);
    EXPECT_FALSE(f.isZombiefied);
    EXPECT_EQ(renderer.sharedMesh(), zombie);
}

// Starting 10 below the maximum, the healing has to reach 100 and go no further.
TEST_F(DeathTest, HealPartlyStopsAtTheMaximum) {
    auto& f = fighter("f");
    f.setMaxLife(100);
    f.setLife(90);
    f.healPartly();
    EXPECT_EQ(f.getLife(), 100);
}

} // namespace
