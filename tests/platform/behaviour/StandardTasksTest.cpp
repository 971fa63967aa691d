// The runtime's standard tasks on real nav agents and the engine's clock.
#include "BehaviourFixture.h"

#include "engine/world/Navigation.h"

namespace {

using bttest::BehaviourTest;
using bttest::treeFrom;

// Runs the standard movement, waiting, condition and variable tasks on real engine objects, mostly
// one task as the whole tree. The helpers attach a tree to an object, point its target variable at
// the player and keep it from restarting, so a result stays readable after completion. Tests of
// movement and time advance the whole engine, while tests of conditions and variables tick only
// the tree system. Objects start at the origin unless a test moves them.
struct StandardTasks : BehaviourTest {
    engine::GameObject& npc = engine.createObject("npc");
    engine::GameObject& player = engine.createObject("player");
    // Declared after npc because members are initialised in declaration order and this one uses
    // npc.
    engine::NavMeshAgent& agent = npc.addComponent<engine::NavMeshAgent>();

    // Own variables given here must still declare target, which is set for every tree.
    bt::Tree& run(const std::string& root, const std::string& variables = R"({"target": {"type": "object"}})") {
        return runOn(npc, root, variables);
    }
    // The asset goes in first, since it brings the declared variables that the next call fills.
    bt::Tree& runOn(engine::GameObject& on, const std::string& root, const std::string& variables) {
        auto& tree = on.addComponent<bt::Tree>();
        tree.setAsset(treeFrom(R"({"variables": )" + variables + R"(, "root": )" + root + "}"));
        tree.variables().set("target", player);
        // Otherwise a finished tree would begin again on a later tick, and waiting for isRunning
        // to turn false could miss the end.
        tree.restartWhenComplete = false;
        return tree;
    }
    float distance() const { return glm::length(player.transform().position() - npc.transform().position()); }
};

TEST_F(StandardTasks, SeekWalksTheAgentToTheTargetAndStopsIt) {
    player.transform().setPosition({12, 0, 0});
    auto& tree = run(R"({"type": "Seek", "fields": {"target": {"var": "target"}, "arriveDistance": 1.5}})");
    // Stops at the first step that finds the tree finished; the assertion fails if the limit of 10
    // runs out first.
    ASSERT_TRUE(engine.runUntil([&] { return !tree.isRunning(); }, 10.0));
    EXPECT_EQ(tree.status(), bt::Status::Success);
    // The small margin absorbs float rounding at the arrival distance.
    EXPECT_LE(distance(), 1.5f + 1e-3f);
    EXPECT_FALSE(agent.hasPath()) << "ending the task stops the agent";
}

TEST_F(StandardTasks, SeekFollowsAMovingTargetAndFailsWithoutOne) {
    player.transform().setPosition({8, 0, 0});
    auto& tree = run(R"({"type": "Seek", "fields": {"target": {"var": "target"}}})");
    engine.runFor(0.5);
    player.transform().setPosition({0, 0, 10});
    engine.step();
    // One step after the player moved, the agent already heads for the new place, so Seek renews
    // the destination while it runs.
    EXPECT_EQ(agent.destination(), glm::vec3(0, 0, 10));
    engine.destroy(&player);
    // The destruction takes effect in the course of a step, so the second step makes sure of a
    // tick that begins with the target gone.
    engine.step();
    engine.step();
    EXPECT_EQ(tree.status(), bt::Status::Failure);
    EXPECT_FALSE(agent.hasPath());
}

TEST_F(StandardTasks, FleeGetsAwayFromTheTarget) {
    player.transform().setPosition({1, 0, 0});
    auto& tree = run(R"({"type": "Flee", "fields": {"target": {"var": "target"}, "fleeDistance": 6}})");
    ASSERT_TRUE(engine.runUntil([&] { return !tree.isRunning(); }, 10.0));
    EXPECT_EQ(tree.status(), bt::Status::Success);
    EXPECT_GE(distance(), 6.0f);
    // The npc starts at x 0 with the player at x 1, so fleeing has to take it to negative x.
    EXPECT_LT(npc.transform().position().x, 0.0f) << "away from the target's side";
}

TEST_F(StandardTasks, WanderKeepsMovingWithinItsRange) {
    npc.transform().setPosition({5, 0, 5});
    auto& tree = run(R"({"type": "Wander", "fields": {"range": 4}})");
    std::vector<glm::vec3> goals;
    // At 60 frames a second this is ten seconds of wandering.
    for (int i = 0; i < 600; ++i) {
        engine.step();
        // A destination is recorded only when it differs from the last one, so the list grows once
        // per new goal, not once per frame.
        if (goals.empty() || goals.back() != agent.destination()) goals.push_back(agent.destination());
        // The range is measured from where the npc stood at the start, (5, 0, 5), not from its
        // current position.
        EXPECT_LE(glm::length(npc.transform().position() - glm::vec3(5, 0, 5)), 4.0f + 1e-3f);
    }
    EXPECT_TRUE(tree.isRunning());
    EXPECT_GE(goals.size(), 3u) << "picks a new point on arriving";
}

TEST_F(StandardTasks, MovingTasksFailWithoutAnAgent) {
    // From here on the fixture's npc and agent references dangle, so this test must not use them,
    // nor run() or distance(), which go through npc.
    engine.destroyImmediate(&npc);
    for (const char* type : {"Seek", "Flee", "Wander"}) {
        auto& go = engine.createObject("bare");
        auto& tree = go.addComponent<bt::Tree>();
        tree.setAsset(treeFrom(std::string(R"({"variables": {"target": {"type": "object"}}, "root": {"type": ")") + type +
                               R"(", "fields": {}}})"));
        tree.variables().set("target", player);
        system().tick();
        EXPECT_EQ(tree.status(), bt::Status::Failure) << type;
        engine.destroyImmediate(&go);
    }
}

TEST_F(StandardTasks, WaitCountsGameTime) {
    auto& tree = run(R"({"type": "Wait", "fields": {"duration": 1}})");
    // At half speed 1.9 seconds of running are 0.95 of game time, short of the duration of 1; the
    // further 0.2 brings it to 1.05.
    engine.setTimeScale(0.5);
    engine.runFor(1.9);
    EXPECT_TRUE(tree.isRunning());
    engine.runFor(0.2);
    EXPECT_EQ(tree.status(), bt::Status::Success);
}

TEST_F(StandardTasks, ConditionsAndSetVariable) {
    player.transform().setPosition({3, 0, 4});   // 5 away
    struct Case {
        std::string root;
        bt::Status expected;
    };
    // The player is exactly 5 away, so the first two rows show that the limit itself counts as
    // within reach and 4.9 does not. The variable nobody is declared but never set, and an unset
    // target fails at any distance. Chances of 1 and 0 leave nothing to luck.
    const Case cases[] = {
        {R"({"type": "WithinDistance", "fields": {"target": {"var": "target"}, "distance": 5}})", bt::Status::Success},
        {R"({"type": "WithinDistance", "fields": {"target": {"var": "target"}, "distance": 4.9}})", bt::Status::Failure},
        {R"({"type": "WithinDistance", "fields": {"target": {"var": "nobody"}, "distance": 100}})", bt::Status::Failure},
        {R"({"type": "RandomChance", "fields": {"chance": 1}})", bt::Status::Success},
        {R"({"type": "RandomChance", "fields": {"chance": 0}})", bt::Status::Failure},
        {R"({"type": "HasReceivedEvent", "fields": {"eventName": "never"}})", bt::Status::Failure},
    };
    for (const auto& c : cases) {
        // A new object for each case, standing at the origin like npc, so that no earlier tree is
        // ticked along with it.
        auto& on = engine.createObject("watcher");
        auto& tree = runOn(on, c.root, R"({"target": {"type": "object"}, "nobody": {"type": "object"}})");
        system().tick();
        EXPECT_EQ(tree.status(), c.expected) << c.root;
        engine.destroyImmediate(&on);
    }
}

TEST_F(StandardTasks, WithinDistanceByTagFindsTheNearestTaggedObjectInReach) {
    const std::string find = R"({"type": "WithinDistance", "fields": {"objectTag": "Player", "distance": 6, "returnedObject": {"var": "found"}}})";
    const std::string vars = R"({"target": {"type": "object"}, "found": {"type": "object"}})";
    auto& near = engine.createObject("near");
    auto& far = engine.createObject("far");
    auto& hidden = engine.createObject("hidden");
    for (engine::GameObject* o : {&near, &far, &hidden}) ASSERT_TRUE(o->setTag("Player"));
    npc.setTag("Player");  // never itself
    near.transform().setPosition({0, 0, 4});
    far.transform().setPosition({0, 0, 5});
    hidden.transform().setPosition({0, 0, 1});
    // At distance 1 this would be the nearest of the three, so finding near at 4 shows that
    // inactive objects are passed over.
    hidden.setActive(false);
    auto& tree = run(find, vars);
    system().tick();
    EXPECT_EQ(tree.status(), bt::Status::Success);
    EXPECT_EQ(tree.variables().getObject("found"), &near);

    // Out of reach: a failure that leaves the variable as it was.
    near.transform().setPosition({0, 0, 7});
    far.transform().setPosition({0, 0, 8});
    // The tree finished on its first tick and does not restart by itself, so without this the
    // search would not run again.
    tree.restart();
    system().tick();
    EXPECT_EQ(tree.status(), bt::Status::Failure);
    EXPECT_EQ(tree.variables().getObject("found"), &near);
}

TEST_F(StandardTasks, SetVariableCopiesALiteralOrAnotherVariable) {
    auto& tree = run(R"({"type": "Sequence", "children": [
        {"type": "SetVariable", "fields": {"variable": {"var": "speed"}, "value": 4.5}},
        {"type": "SetVariable", "fields": {"variable": {"var": "chased"}, "value": {"var": "target"}}},
        {"type": "SetVariable", "fields": {"variable": {"var": "home"}, "value": [1, 0, 2]}}]})",
                     R"({"target": {"type": "object"}, "chased": {"type": "object"}, "speed": {"type": "float"},
                         "home": {"type": "vector"}})");
    // One tick is enough: each assignment succeeds at once and the Sequence goes straight on to
    // the next.
    system().tick();
    EXPECT_EQ(tree.status(), bt::Status::Success);
    EXPECT_FLOAT_EQ(*tree.variables().get<float>("speed"), 4.5f);
    EXPECT_EQ(tree.variables().getObject("chased"), &player);
    EXPECT_EQ(*tree.variables().get<glm::vec3>("home"), glm::vec3(1, 0, 2));
}

TEST_F(StandardTasks, RandomChanceFollowsItsChance) {
    auto& tree = run(R"({"type": "RandomChance", "fields": {"chance": 0.25}})");
    // Turns back on what run() switched off, so that every tick makes a new draw.
    tree.restartWhenComplete = true;
    int successes = 0;
    for (int i = 0; i < 4000; ++i) {
        system().tick();
        successes += tree.status() == bt::Status::Success;
    }
    // For 4000 draws at 0.25 the standard deviation of the share is about 0.007, so a margin of
    // 0.03 is more than four of them and rarely fails by chance.
    EXPECT_NEAR(successes / 4000.0, 0.25, 0.03);
}

} // namespace
