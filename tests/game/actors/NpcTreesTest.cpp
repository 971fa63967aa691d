// NPC fighters driven by their behaviour trees in one engine: the trees each fighter owns, the queued
// switches, the tasks, the statistics from the level, whom an NPC may fight, and its firearm.

#include "actors/BehaviorTasks.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZELMMOItem.h"
#include "combat/AiWeapon.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/ItemSerializer.h"
#include "items/ItemClasses.h"
#include "core/QuestInitializer.h"
#include "player/PlayerAttackComponent.h"

#include "behaviour/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/AnimatorController.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

#include <gtest/gtest.h>

namespace {

using game::AttackTask;
using game::EnemyAttackComponent;
using game::NPCAttackComponent;
using game::NPCPool;

// The engine is a member, so a test starts with a new world, but the run state behind resetRun(),
// the config and the switch queue `things` are static and outlive it. SetUp clears them before a
// test and TearDown clears them again while the engine still exists, since GoogleTest calls
// TearDown before it destroys the fixture. A new test that touches further static state has to
// reset it in both places.
class NpcTreesTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::RemoteContent::resetRun();
        // An empty object rather than null: a test sees just the entries it writes itself, and
        // without a concAttackers entry AttackTask finds no cap and fails.
        game::RemoteContent::config = nlohmann::json::object();
        NPCPool::resetRun();
        AttackTask::resetRun();
        EnemyAttackComponent::things.clear();
        // Past the scene's invincible start: the local player takes shots.
        game::QuestInitializer::invincibleCountDownOver = true;
        game::registerActorTypes();
        pool = game::ZELUtil::findOrCreate<NPCPool>();
        ASSERT_NE(pool, nullptr);
        engine.createObject("CharacterRoot");
        engine::GameObject& me = engine.createObject("Player");
        me.setTag("Player");
        // The capsule is what a gunman's ray can meet. Its centre sits one unit above the feet,
        // the same height as the point aimed at in the firearm test.
        me.addComponent<engine::CapsuleCollider>().center = {0, 1, 0};
        player = &me.addComponent<game::PlayerAttackComponent>();
        player->nickName = "alice";
        ASSERT_EQ(game::ZELUtil::getPlayer(), player);
    }
    void TearDown() override {
        // The flag is static too, so leaving it set would make the local player vulnerable in
        // whatever test runs next in this process.
        game::QuestInitializer::invincibleCountDownOver = false;
        NPCPool::resetRun();
        AttackTask::resetRun();
        EnemyAttackComponent::things.clear();
        game::RemoteContent::resetRun();
        game::ZELUtil::resetRun();
    }

    // Takes a fighter from the pool under a network id and puts it in place before taking control,
    // because control is what gives it a running behaviour tree. The tests give their NPCs
    // different ids, as the pool looks fighters up by id.
    NPCAttackComponent& spawn(std::int32_t id, const char* name = "Thug", int level = 10, glm::vec3 at = {}) {
        NPCAttackComponent* npc = pool->spawnNPC(name, id, level, false);
        EXPECT_NE(npc, nullptr);
        npc->transform().setPosition(at);
        npc->networkSync->setMine(true);
        return *npc;
    }
    // Wraps bare variables and a root node in the envelope that TreeAsset::fromJson reads, so a
    // test can write a tree inline. Malformed JSON throws in parse; well-formed JSON that is not a
    // valid tree fails the test with the loader's reason and yields null.
    std::shared_ptr<bt::TreeAsset> asset(const std::string& fields, const std::string& name) {
        std::string why;
        auto a = bt::TreeAsset::fromJson({{"type", "BehaviourTreeAsset"}, {"fields", nlohmann::json::parse(fields)}}, name, why);
        EXPECT_TRUE(a) << why;
        return a;
    }

    engine::Engine engine;
    engine::LogCapture log;
    // Both raw pointers refer to components owned by the engine, so they must not be used once it
    // is gone.
    NPCPool* pool = nullptr;
    game::PlayerAttackComponent* player = nullptr;
};

TEST_F(NpcTreesTest, EachFighterRunsItsOwnCopiesOnlyWhileItIsInControl) {
    NPCAttackComponent& a = spawn(1);
    NPCAttackComponent& b = spawn(2);
    auto shared = engine.resources().loadAsset<bt::TreeAsset>("trees/NpcNeutral");
    ASSERT_TRUE(shared && a.neutralBehavior && a.attackBehavior && a.fleeBehavior);
    // shared_ptr comparison looks at the address, so this proves a separate object even though the
    // names checked below are the same as the shared asset's.
    EXPECT_NE(a.neutralBehavior, shared);
    EXPECT_NE(a.neutralBehavior, b.neutralBehavior);
    EXPECT_EQ(a.neutralBehavior->name(), "trees/NpcNeutral");
    EXPECT_EQ(a.attackBehavior->name(), "trees/NpcAttack");
    EXPECT_EQ(a.fleeBehavior->name(), "trees/NpcFlee");

    // The tree component comes with control, with the fighter's own variables set.
    bt::Tree* tree = a.getTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(a.getComponent<bt::Tree>(), tree);
    EXPECT_EQ(tree->asset(), a.neutralBehavior);
    EXPECT_EQ(tree->variables().getObject("Myself"), &a.gameObject());
    EXPECT_EQ(tree->variables().getObject("MyModel"), &a.getModelTransform().gameObject());

    // Giving up control stops the tree at once, but the component stays until the next step
    // removes it. That is why `tree` may still be read before engine.step() and not after it.
    a.networkSync->setMine(false);
    EXPECT_FALSE(a.hasBehaviorTree());
    EXPECT_FALSE(tree->isRunning());
    engine.step();
    EXPECT_EQ(a.getComponent<bt::Tree>(), nullptr);
    a.networkSync->setMine(true);
    ASSERT_TRUE(a.hasBehaviorTree());
    EXPECT_NE(a.getComponent<bt::Tree>(), nullptr);
}

TEST_F(NpcTreesTest, SwitchesRunOneAtATimeInOrderAndSkipTheDeadAndTreeless) {
    std::vector<NPCAttackComponent*> npcs;
    for (int i = 0; i < 20; ++i) npcs.push_back(&spawn(100 + i));
    engine.step(0.05);
    // All twenty requests go into the one static queue, in the order of the NPC numbers; the step
    // loop below depends on that order.
    for (NPCAttackComponent* n : npcs) n->changeBehavior(n->attackBehavior, "targetToSearchFor", &player->gameObject());
    // Asked again before its switch ran (an idle NPC asks every frame): nothing more queued.
    for (int frame = 0; frame < 3; ++frame) npcs[0]->changeBehavior(npcs[0]->attackBehavior);
    npcs[1]->changeBehavior(npcs[1]->neutralBehavior);  // the running asset: nothing queued
    ASSERT_EQ(EnemyAttackComponent::things.size(), 20u);

    npcs[5]->isDead = true;           // dead before its switch runs
    npcs[6]->stopBehaviorTree();      // no tree any more
    // A skipped entry still uses up its turn. After step 4 NPCs 0 to 4 run the attack tree, steps
    // 5 and 6 go to the dead and the treeless one, and NPC 7 follows at step 7. If those two were
    // passed over without a turn, NPC 7 would switch at step 5 and the `i <= step` check would
    // fail.
    for (int step = 0; step < 20; ++step) {
        engine.step(0.025);
        for (int i = 0; i < 20; ++i) {
            if (i == 5 || i == 6) continue;
            const bt::Tree* t = npcs[std::size_t(i)]->getTree();
            ASSERT_NE(t, nullptr) << i;
            EXPECT_EQ(t->asset() == npcs[std::size_t(i)]->attackBehavior, i <= step) << "step " << step << " npc " << i;
        }
    }
    EXPECT_TRUE(EnemyAttackComponent::things.empty());
    EXPECT_EQ(npcs[5]->getTree()->asset(), npcs[5]->neutralBehavior);
    EXPECT_FALSE(npcs[6]->hasBehaviorTree());
    // Two frames within 0.025 s run one switch.
    npcs[3]->changeBehavior(npcs[3]->fleeBehavior);
    // The last switch of the loop ran one step ago. 0.01 s later it is too soon for another, and
    // 0.03 s later the 0.025 s have passed.
    engine.step(0.01);
    EXPECT_EQ(EnemyAttackComponent::things.size(), 1u);
    engine.step(0.02);
    EXPECT_TRUE(EnemyAttackComponent::things.empty());

    // A second switch to the tree that now runs, asked before the first ran, does not start it over.
    NPCAttackComponent& twice = *npcs[2];
    // Stopping and starting takes this fighter off the attack tree that the loop left it on.
    // Otherwise the first request below would name the running asset and queue nothing.
    twice.stopBehaviorTree();
    twice.startBehaviorTree();
    twice.changeBehavior(twice.attackBehavior);
    twice.changeBehavior(twice.fleeBehavior);
    // Attack is already waiting in the queue, yet this request is kept because flee was asked for
    // in between. Three entries therefore run in three steps: attack, flee, attack. Were it
    // dropped as a repeat, the fighter would end up fleeing.
    twice.changeBehavior(twice.attackBehavior);
    engine.step(0.03);
    engine.step(0.03);
    ASSERT_EQ(twice.getTree()->asset(), twice.fleeBehavior);
    engine.step(0.03);
    ASSERT_EQ(twice.getTree()->asset(), twice.attackBehavior);
    twice.getTree()->variables().set("rageChance", 0.7f);
    twice.changeBehavior(twice.neutralBehavior);
    // The entry is copied straight into the queue because changeBehavior would drop a repeated
    // request.
    game::EnemyAttackComponent::things.push_back(game::EnemyAttackComponent::things.back());  // the same switch again
    engine.step(0.03);
    // A marker set between the two identical switches. It is still there after the second one
    // because that switch leaves the running tree and its variables alone.
    twice.getTree()->variables().set("targetToSearchFor", &player->gameObject());
    engine.step(0.03);
    EXPECT_EQ(twice.getTree()->asset(), twice.neutralBehavior);
    EXPECT_EQ(twice.getTree()->variables().getObject("targetToSearchFor"), &player->gameObject());

    // The switch hands the attack tree its target and the rage chance of the template.
    const bt::Tree& t = *npcs[0]->getTree();
    // The target came with the first request. The three repeats that named no variable were
    // dropped and did not wipe it out.
    EXPECT_EQ(t.variables().getObject("targetToSearchFor"), &player->gameObject());
    EXPECT_FLOAT_EQ(*t.variables().get<float>("rageChance"), 0.1f);
    EXPECT_EQ(t.variables().getObject("Myself"), &npcs[0]->gameObject());
}

// The gunman fights from where a gun reaches, not from arm's length (where its muzzle would sit inside the
// target's body and every ray would start past it): close by or six steps off, it shoots without coming in.
TEST_F(NpcTreesTest, AHitTurnsTheNpcOnItsAttackerAndTheAttackTreeAttacks) {
    for (const float away : {1.5f, 6.0f}) {
        SCOPED_TRACE(away);
        // The cap entry is needed for the attack to happen at all, since AttackTask fails for an
        // NPC without one. Clearing the record afterwards lets the count of one target below hold
        // in both rounds.
        game::RemoteContent::config = nlohmann::json{{"concAttackers", {{"default", 2}}}, {"concAttackersTimer", 10}};
        AttackTask::resetRun();
        NPCAttackComponent& gunman = spawn(away < 2 ? 7 : 8, "Gunman", 10, {0, 0, away});
        engine.runFor(0.5);
        ASSERT_EQ(gunman.getTree()->asset(), gunman.neutralBehavior);
        ASSERT_NE(gunman.aiWeapon.get(), nullptr);

        // Far more life than the shots of half a second can take, so the player is still alive
        // when the tree is checked and a loss of life still shows.
        player->setMaxLife(100000);
        player->setLife(100000);
        gunman.receiveHit(*player, nullptr, true);
        EXPECT_EQ(gunman.getTarget(), player);
        engine.step(0.05);  // the player's frame runs the queued switch
        bt::Tree& tree = *gunman.getTree();
        ASSERT_EQ(tree.asset(), gunman.attackBehavior);
        EXPECT_EQ(tree.variables().getObject("targetToSearchFor"), &player->gameObject());

        // The animator reports the attack while it plays: the tree waits on it.
        gunman.currentSubState = game::AttackComponent::ATTACK_SUBSTATE;
        engine.runFor(0.5);
        EXPECT_EQ(tree.variables().getObject("TargetToAttack"), &player->gameObject());
        ASSERT_EQ(AttackTask::targetToAttackersMap.size(), 1u);
        EXPECT_EQ(AttackTask::targetToAttackersMap.begin()->second.front().get(), &gunman);
        EXPECT_LT(player->getLife(), 100000);  // shot with its firearm
        EXPECT_EQ(tree.status(), bt::Status::Running);
        // Half a unit of drift is allowed: the near gunman must stay more than 1 away and the far
        // one more than 5.5. Walking up to the target would fail the far round.
        EXPECT_GT(glm::distance(gunman.transform().position(), player->transform().position()), away - 0.5f);
        // The gunman leaves before the next round, so that one fighter at a time faces the player.
        pool->returnToPool(gunman);
    }
}

TEST_F(NpcTreesTest, TheAttackerCapComesFromTheNpcsTableThenTheSharedOne) {
    NPCAttackComponent& npc = spawn(1);
    // `cap` is empty where the config yields no usable number, which is different from a cap of
    // zero.
    struct Case {
        nlohmann::json config;
        int level;
        std::optional<int> cap;
    };
    // A level range goes before "default": level 5 gives 3, level 15 gives 1, and level 30 lies in
    // neither range and gives 2.
    const nlohmann::json shared = {{"default", 2}, {"1-10", 3}, {"11-20", "1"}};
    // A table named after the NPC's template replaces the shared one as a whole: at level 5 Thug's
    // own default of 7 wins over the shared range's 3. Text that is not a number and a key that is
    // not a range count for nothing, so the last case ends without a cap.
    const Case cases[] = {
        {{{"concAttackers", shared}}, 5, 3},
        {{{"concAttackers", shared}}, 10, 3},  // both ends count
        {{{"concAttackers", shared}}, 15, 1},  // numeric text
        {{{"concAttackers", shared}}, 30, 2},
        {{{"concAttackers", shared}, {"concAttackersThug", {{"default", 7}}}}, 5, 7},
        {{{"concAttackers", {{"1-10", 3}}}}, 30, std::nullopt},
        {nlohmann::json::object(), 5, std::nullopt},
        {{{"concAttackers", {{"default", "many"}, {"x-y", 4}}}}, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        game::RemoteContent::config = c.config;
        npc.setNpcLevel(c.level);
        EXPECT_EQ(AttackTask::capFor(npc), c.cap) << c.config.dump() << " level " << c.level;
    }

    // Without a cap the task fails, with one warning however often it runs.
    game::RemoteContent::config = nlohmann::json::object();
    auto lone = asset(R"({"variables": {"TargetToAttack": {"type": "object", "value": null}},
                          "root": {"type": "AttackTask"}})", "lone");
    // Setting the asset directly goes round the switch queue, so the two ticks below run this tree
    // at once. The variable has to be set afterwards, on the variables that come with the new
    // asset.
    npc.getTree()->setAsset(lone);
    npc.getTree()->variables().set("TargetToAttack", &player->gameObject());
    npc.getTree()->tick();
    npc.getTree()->tick();
    EXPECT_EQ(npc.getTree()->status(), bt::Status::Failure);
    // The count covers the log of the whole test, so the cases without a cap in the table above
    // must not add warnings either.
    int warnings = 0;
    for (const auto& line : log.lines())
        if (line.text.find("concAttackers has no entry") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(NpcTreesTest, ACappedTargetAdmitsNewAttackersOnlyAfterTheRecordIsCleared) {
    AttackTask::secondsBeforeResetAttackerCount = 10;
    engine.runFor(1.0);
    NPCAttackComponent& a = spawn(1);
    NPCAttackComponent& b = spawn(2);
    NPCAttackComponent& c = spawn(3);
    // The question has a side effect: a yes records the attacker against the target. With a cap of
    // 2, `a` and `b` fill the record and `c` is turned away, while `a` may ask again without
    // taking another place.
    EXPECT_TRUE(AttackTask::isCanAttack(*player, a, 2));
    EXPECT_TRUE(AttackTask::isCanAttack(*player, b, 2));
    EXPECT_FALSE(AttackTask::isCanAttack(*player, c, 2));
    EXPECT_TRUE(AttackTask::isCanAttack(*player, a, 2));  // admitted already
    engine.runFor(9.0);
    EXPECT_FALSE(AttackTask::isCanAttack(*player, c, 2));
    // `c` was still refused 9 s after the first admissions. These 2 s make it 11, past the 10 s
    // timer, so the check itself empties the record and then admits `c`.
    engine.runFor(2.0);  // more than 10 s after the last clearing
    EXPECT_TRUE(AttackTask::isCanAttack(*player, c, 2));
    // With no timer the record clears at nearly every check: no cap.
    AttackTask::secondsBeforeResetAttackerCount = 0;
    // The clock has to move between checks, because the record is cleared when more than the
    // timer's seconds have passed, here more than zero. `b` then gets in with a cap of 1 although
    // `a` was admitted a step earlier.
    engine.step();
    EXPECT_TRUE(AttackTask::isCanAttack(*player, a, 1));
    engine.step();
    EXPECT_TRUE(AttackTask::isCanAttack(*player, b, 1));
}

TEST_F(NpcTreesTest, ConditionTasksReadTheFighterOfTheirObject) {
    NPCAttackComponent& npc = spawn(1);
    NPCAttackComponent& other = spawn(2, "Bully");
    // Runs one task as the whole tree of `npc`, whatever the subject is; the task finds its
    // subject through the variable `who`. The variables are set after setAsset, which brings in
    // the nulls declared above. With restarting turned off, the finished status stays readable
    // after the tick.
    auto run = [&](const std::string& root, engine::GameObject* subject) {
        auto a = asset(R"({"variables": {"who": {"type": "object", "value": null}, "me": {"type": "object", "value": null}},
                           "root": )" + root + "}", "check");
        bt::Tree& t = *npc.getTree();
        t.setAsset(a);
        t.restartWhenComplete = false;
        t.variables().set("who", subject);
        t.variables().set("me", &npc.gameObject());
        t.tick();
        return t.status();
    };
    using bt::Status;
    other.setMaxLife(100);
    other.setLife(40);
    // The task compares the share of maximum life, here 40 / 100 = 0.4. That fails against 0.5 and
    // passes against 0.4, so an equal share counts as enough despite the task's name.
    EXPECT_EQ(run(R"({"type": "HeathIsMoreThan", "fields": {"whoToCheck": {"var": "who"}, "healthToCompare": 0.5}})", &other.gameObject()), Status::Failure);
    EXPECT_EQ(run(R"({"type": "HeathIsMoreThan", "fields": {"whoToCheck": {"var": "who"}, "healthToCompare": 0.4}})", &other.gameObject()), Status::Success);
    EXPECT_EQ(run(R"({"type": "IsItEnemy", "fields": {"whoToCheck1": {"var": "me"}, "whoToCheck2": {"var": "who"}}})", &other.gameObject()), Status::Success);
    // The player is no enemy to this task although NPCAttackComponent::canAttack allows an NPC to
    // fight the player. The two answers must not be used in place of each other.
    EXPECT_EQ(run(R"({"type": "IsItEnemy", "fields": {"whoToCheck1": {"var": "me"}, "whoToCheck2": {"var": "who"}}})", &player->gameObject()), Status::Failure);
    EXPECT_EQ(run(R"({"type": "DeathCheck", "fields": {"objToCheck": {"var": "who"}, "checkForDeath": false}})", &other.gameObject()), Status::Success);
    EXPECT_EQ(run(R"({"type": "NullCheck", "fields": {"objToCheck": {"var": "who"}, "checkForNull": true}})", nullptr), Status::Success);
    EXPECT_EQ(run(R"({"type": "NullCheck", "fields": {"objToCheck": {"var": "who"}, "checkForNull": false}})", nullptr), Status::Failure);
    other.stunned = true;
    EXPECT_EQ(run(R"({"type": "IsStunned", "fields": {"whoToCheck": {"var": "who"}}})", &other.gameObject()), Status::Success);
    other.currentSubState = game::AttackComponent::HURT_SUBSTATE;
    EXPECT_EQ(run(R"({"type": "IsHurting", "fields": {"whoToCheck": {"var": "who"}}})", &other.gameObject()), Status::Success);
    other.kill();
    EXPECT_EQ(run(R"({"type": "DeathCheck", "fields": {"objToCheck": {"var": "who"}, "checkForDeath": true}})", &other.gameObject()), Status::Success);
    // `stunned` was set above and the test does not take it back, yet a dead fighter no longer
    // counts as stunned.
    EXPECT_EQ(run(R"({"type": "IsStunned", "fields": {"whoToCheck": {"var": "who"}}})", &other.gameObject()), Status::Failure);

    // DestroyObj keeps an NPC for reuse and destroys anything else.
    engine::GameObject& prop = engine.createObject("prop");
    NPCAttackComponent& victim = spawn(3);
    // A pooled fighter loses its id, so the lookup finds nothing, and waits in the pool under its
    // template's name.
    EXPECT_EQ(run(R"({"type": "DestroyObj", "fields": {"objToDestroy": {"var": "who"}}})", &victim.gameObject()), Status::Success);
    EXPECT_EQ(pool->getNetworkedNPC(3), nullptr);
    EXPECT_EQ(pool->pools["Thug"].size(), 1u);
    // The Ref turns false once its object is gone, which a plain reference could not show. After
    // the step below, `prop` itself must not be touched.
    engine::Ref<engine::GameObject> propRef(prop);
    run(R"({"type": "DestroyObj", "fields": {"objToDestroy": {"var": "who"}}})", &prop);
    engine.step();
    EXPECT_FALSE(propRef);
}

TEST_F(NpcTreesTest, ReinforcementAndRageTasksActAtMostEveryFiveSeconds) {
    NPCAttackComponent& npc = spawn(1);
    // A Sequence goes on to the next child when the one before succeeds, so a counted rage also
    // shows that the reinforcement call let the tree pass.
    auto a = asset(R"({"variables": {"TargetToAttack": {"type": "object", "value": null}},
                       "root": {"type": "Sequence", "children": [{"type": "CallReenforcementTask"}, {"type": "StartRageModeTask"}]}})",
                   "calls");
    bt::Tree& t = *npc.getTree();
    t.setAsset(a);
    t.variables().set("TargetToAttack", &player->gameObject());
    bt::TreeSystem::instance(engine).setUpdateInterval(0);
    const int rages = npc.nerdRagesPlayed;
    engine.step(0.1);  // the first run acts at once
    EXPECT_EQ(npc.nerdRagesPlayed, rages + 1);
    // The steps add up to 4.5 s after the first rage, still within the five seconds. The 0.6 s
    // that follow make it 5.1, and the second rage is due.
    engine.runFor(4.5, 0.1);
    EXPECT_EQ(npc.nerdRagesPlayed, rages + 1);
    engine.runFor(0.6, 0.1);
    EXPECT_EQ(npc.nerdRagesPlayed, rages + 2);
}

TEST_F(NpcTreesTest, LevelSetsStatisticsAndKeepsAGivenDrainCap) {
    struct Case {
        int level;
        float strength, maxLife;
    };
    // Up to 49 the life fits 4 x level squared (49 gives 9604); from 50 it fits 200 x level, so 51
    // gives 10200 and not 10404. The two agree at 50. Strength is the level times a growing
    // factor: 1 at level 10, 3 at 25, 5 at 49 and 6 from 50.
    const Case cases[] = {{1, 1, 4}, {10, 10, 400}, {25, 75, 2500}, {49, 245, 9604}, {50, 300, 10000}, {51, 306, 10200}};
    NPCAttackComponent& npc = spawn(1);
    for (const Case& c : cases) {
        // Zero stands for no cap given, so setLevel picks one between 0.4 and 0.6. Without this
        // line the cap from the previous round would be kept and the choice tested just once.
        npc.setDrainCap(0);
        npc.setLevel(c.level);
        EXPECT_EQ(npc.getLevel(), c.level);
        EXPECT_FLOAT_EQ(npc.getStrength(), c.strength) << c.level;
        EXPECT_FLOAT_EQ(npc.getMaxLife(), c.maxLife) << c.level;
        EXPECT_FLOAT_EQ(npc.getLife(), c.maxLife);
        EXPECT_FLOAT_EQ(npc.getBaseMaxLife(), c.maxLife);
        EXPECT_FLOAT_EQ(npc.getStunTime(), 4);
        EXPECT_GE(npc.getDrainCap(), 0.4f);
        EXPECT_LE(npc.getDrainCap(), 0.6f);
    }
    npc.setDrainCap(0.5f);
    npc.setLevel(3);
    EXPECT_FLOAT_EQ(npc.getDrainCap(), 0.5f);

    // Only fighters of its own kind are safe from it, and a dead NPC fights nobody.
    NPCAttackComponent& sameKind = spawn(2);
    NPCAttackComponent& otherKind = spawn(3, "Bully");
    EXPECT_FALSE(npc.canAttack(sameKind));
    EXPECT_TRUE(npc.canAttack(otherKind));
    EXPECT_TRUE(npc.canAttack(*player));
    otherKind.enemyType = 255;
    EXPECT_TRUE(sameKind.canAttack(otherKind));
    // Killed last, because the checks above need it alive.
    npc.kill();
    EXPECT_FALSE(npc.canAttack(*player));
}

TEST_F(NpcTreesTest, TheFirearmHitsTheFirstThingItsRayMeets) {
    NPCAttackComponent& gunman = spawn(1, "Gunman", 10);
    // Without its tree the gunman takes no shots of its own, so the losses below come from the
    // calls made here.
    gunman.stopBehaviorTree();
    engine.step();
    game::AiWeapon& gun = *gunman.aiWeapon;
    EXPECT_EQ(gunman.currentWeapon.get(), &gun);
    EXPECT_FLOAT_EQ(gun.getMaxDamage(), 60);
    EXPECT_FLOAT_EQ(gun.getDamage(), 60);
    // This range is not the length of the ray: a player 460 away is already out of reach in the
    // cases below.
    EXPECT_FLOAT_EQ(gun.getRange(), 900);

    struct Case {
        const char* what;
        glm::vec3 playerAt;
        bool wall;
        bool hurt;
    };
    const Case cases[] = {
        {"in front", {0, 0, 20}, false, true},
        {"460 away: beyond the ray", {0, 0, 460}, false, false},
        {"behind a wall", {0, 0, 20}, true, false},
    };
    for (const Case& c : cases) {
        player->transform().setPosition(c.playerAt);
        engine::GameObject* wall = nullptr;
        if (c.wall) {
            wall = &engine.createObject("wall");
            // Centred at height 1.5 and 5 high, the wall covers heights -1 to 4, halfway along the
            // 20 units to the player, so a shot at body height cannot pass over it.
            wall->transform().setPosition({0, 1.5f, 10});
            wall->addComponent<engine::BoxCollider>().size = {5, 5, 1};
        }
        engine.step();
        player->setMaxLife(1000);
        player->setLife(1000);
        gun.fire(*player);
        EXPECT_EQ(player->getLife() < 1000, c.hurt) << c.what;
        if (wall) engine.destroyImmediate(wall);
    }
    // A ray that meets the shooter's own body first hurts nobody.
    player->transform().setPosition({0, 0, 20});
    player->setLife(1000);
    gunman.setLife(gunman.getMaxLife());
    // The shot starts 3 units behind the gunman, who stands at the origin, and runs along z to the
    // player at 20, so the gunman's own body is the first thing in its way.
    gun.shoot({0, 1, -3}, player->transform().position() + glm::vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(player->getLife(), 1000);
    EXPECT_FLOAT_EQ(gunman.getLife(), gunman.getMaxLife());

    // The effects come at the animation event: the muzzle flash without a clip to play.
    gunman.onAttackAnimEvent();
    EXPECT_EQ(gun.audioSource->playCount(), 0);
}

// The shipped chest plate takes its defence's share of a gunman's shot and wears by what gets through.
TEST_F(NpcTreesTest, TheShippedChestPlateTakesItsShareOfAGunmansShot) {
    NPCAttackComponent& gunman = spawn(1, "Gunman", 10);
    gunman.stopBehaviorTree();
    player->transform().setPosition({0, 0, 20});
    // The bone has to exist under the player before the plate is picked up, as the plate attaches
    // itself to it.
    engine::GameObject& chest = engine.createObject("Bone_001");
    chest.transform().setParent(&player->transform(), false);
    engine.step();
    // Each shot after a rest: repeated hits of one attacker would count more.
    auto lifeLost = [&] {
        player->setMaxLife(1000);
        player->setLife(1000);
        gunman.aiWeapon->fire(*player);
        const float lost = 1000 - player->getLife();
        engine.runFor(7);
        return lost;
    };
    // The unprotected loss is the yardstick, so it must be measured before the plate is put on.
    const float bare = lifeLost();
    ASSERT_GT(bare, 0);

    auto* plate = dynamic_cast<game::Armor*>(game::instantiateItem("Chest Plate"));
    ASSERT_NE(plate, nullptr);
    ASSERT_TRUE(plate->pickUp(*player));
    ASSERT_TRUE(plate->isEquipped());
    ASSERT_EQ(plate->transform().parent(), &chest.transform());
    const double share = plate->getEffectiveDefense();
    ASSERT_GT(share, 0);
    ASSERT_LT(share, 0.9);
    // Read before the shot, because the shot itself wears the plate.
    const double condition = plate->getLife();
    const float armoured = lifeLost();
    // For example, with a bare loss of 60 and a share of 0.25 the player loses 45, and the plate's
    // own life drops by the same 45. The tolerance is a thousandth of the bare loss.
    EXPECT_NEAR(armoured, bare * (1 - share), 1e-3 * bare);
    EXPECT_NEAR(condition - plate->getLife(), armoured, 1e-3 * bare);
}

} // namespace

namespace {

// What a fighter carries when it dies: equipment, worn or bagged, falls ruined once; other things fall as
// they were. A base fighter's equipment falls whole.
TEST_F(NpcTreesTest, ADyingFighterDropsItsEquipmentRuinedAndTheRestAsItWas) {
    auto carried = [&](game::AttackComponent& f, auto* item, int price) {
        item->carryingWeight = 0;
        item->setPrice(price);
        // The qualified name bypasses virtual dispatch, so a piece of equipment goes into the bag
        // without its own pickUp running. The test decides itself what is worn by adding the hat
        // to equippedItems.
        EXPECT_TRUE(item->game::UnGroupedItem::pickUp(f));
        return engine::Ref<game::VorlikItem>(item);
    };
    auto equipment = [&](const char* name) {
        auto& e = engine.createObject(name).addComponent<game::EquipmentItem>();
        e.setMaxLife(100);
        // Starts at 80, neither full nor empty, so both ruin (0) and an untouched item (80) can be
        // told apart.
        e.setLife(80);
        return &e;
    };
    NPCAttackComponent& npc = spawn(1);
    game::EquipmentItem* worn = equipment("Hat");
    game::EquipmentItem* bagged = equipment("Glove");
    // The prices lie on both sides of the limit: a tenth of 2500 is 250 and is cut to 100, a tenth
    // of 400 is 40. The hat sits in both lists, and ruining it once per list would leave 10.
    const auto wornRef = carried(npc, worn, 2500);
    const auto baggedRef = carried(npc, bagged, 400);
    npc.equippedItems.emplace_back(worn);
    const auto brick = carried(npc, &engine.createObject("Brick").addComponent<game::UnGroupedItem>(), 30);
    auto& bystander = engine.createObject("Bystander").addComponent<game::AttackComponent>();
    game::EquipmentItem* kept = equipment("Boot");
    const auto keptRef = carried(bystander, kept, 500);

    npc.kill();
    bystander.kill();
    EXPECT_TRUE(npc.itemList.empty());
    EXPECT_TRUE(npc.equippedItems.empty());
    // The Refs must still hold: the items outlive the death of their carriers, and the plain
    // pointers read below depend on that.
    ASSERT_TRUE(wornRef && baggedRef && brick && keptRef);
    EXPECT_EQ(worn->getLife(), 0);
    EXPECT_EQ(worn->getPrice(), 100);  // a tenth, at most 100, taken once though it was worn and bagged
    EXPECT_EQ(bagged->getLife(), 0);
    EXPECT_EQ(bagged->getPrice(), 40);
    EXPECT_EQ(brick->getPrice(), 30);
    EXPECT_FALSE(npc.holdsItem(*brick));
    EXPECT_EQ(kept->getLife(), 80);
    EXPECT_EQ(kept->getPrice(), 500);
}

// Clip swaps stay with one fighter: an avatar plays its own override of its template's controller, an NPC
// keeps the override its template plays.
TEST_F(NpcTreesTest, AvatarsPlayTheirOwnOverrideAndNpcsKeepTheirTemplates) {
    std::string error;
    auto shipped = engine::AnimatorController::load("Fighter", error);
    ASSERT_TRUE(shipped) << error;
    // The controller is set before the caller adds the fighter component, so the fighter finds it
    // when it sets up its override.
    auto withAnimator = [&](const char* name, std::shared_ptr<const engine::RuntimeAnimatorController> c) -> engine::GameObject& {
        engine::GameObject& o = engine.createObject(name);
        o.addComponent<engine::Animator>().setController(std::move(c));
        return o;
    };
    auto& a = withAnimator("avatarA", shipped).addComponent<game::NetworkAttackComponent>();
    auto& b = withAnimator("avatarB", shipped).addComponent<game::NetworkAttackComponent>();
    engine.step(1.0 / 60);
    ASSERT_TRUE(a.animOverride && b.animOverride);
    EXPECT_NE(a.animOverride, b.animOverride);
    EXPECT_EQ(a.animOverride->base(), shipped);
    EXPECT_EQ(a.getAnimator()->runtimeAnimatorController(), a.animOverride);

    auto templates = std::make_shared<engine::AnimatorOverrideController>(shipped);
    auto& overridden = withAnimator("npcA", templates).addComponent<NPCAttackComponent>();
    auto& plain = withAnimator("npcB", shipped).addComponent<NPCAttackComponent>();
    engine.step(1.0 / 60);
    // The same object as the template's, not a copy of it. The NPC on the plain shipped controller
    // gets no override, where an avatar would be given its own.
    EXPECT_EQ(overridden.animOverride, templates);
    EXPECT_EQ(overridden.getAnimator()->runtimeAnimatorController(), templates);
    EXPECT_EQ(plain.animOverride, nullptr);
}

} // namespace
