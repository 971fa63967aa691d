// The tree component's life and the system that ticks the trees.
#include "BehaviourFixture.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <utility>

namespace {

using bttest::actions;
using bttest::BehaviourTest;
using bttest::journal;
using bttest::treeFrom;

// Follows a tree component through enabling, disabling, restarting, receiving events and being
// destroyed, and checks the order and timing with which the system ticks its trees. Probe tasks
// write to a shared journal, and the tests compare it after each step, mostly clearing it first so
// that only the latest entries show. Some tests also hang code on a probe's update, to change or
// destroy the tree while it is being ticked.
std::string joined() { return fmt::format("{}", fmt::join(journal(), " ")); }

// The doubled braces are fmt's escapes for single ones in the JSON. With R the Sequence stays on
// its first probe; with S it reaches b and completes in one tick.
std::shared_ptr<bt::TreeAsset> twoSteps(const std::string& first = "a", const std::string& script = "R") {
    return treeFrom(fmt::format(R"({{"root": {{"type": "Sequence", "children": [
        {{"type": "Probe", "fields": {{"id": "{}", "script": "{}"}}}},
        {{"type": "Probe", "fields": {{"id": "b", "script": "S"}}}}]}}}})",
                                first, script));
}

TEST_F(BehaviourTest, EnabledTreesRunAndDisabledOrDestroyedOnesStop) {
    auto& tree = treeOn("npc", twoSteps());
    EXPECT_TRUE(tree.isRunning());
    engine.step();
    EXPECT_EQ(joined(), "a.start a.update");

    journal().clear();
    tree.setEnabled(false);
    EXPECT_FALSE(tree.isRunning());
    // The running task is ended inside setEnabled itself, before any further step.
    EXPECT_EQ(joined(), "a.end");
    engine.step();
    EXPECT_EQ(joined(), "a.end");

    // Enabled again it starts over from the root.
    journal().clear();
    tree.setEnabled(true);
    engine.step();
    EXPECT_EQ(joined(), "a.start a.update");

    journal().clear();
    // Watches the tree without keeping it alive, so it can tell after the step that the component
    // is gone.
    engine::Ref<bt::Tree> ref(tree);
    engine.destroy(&tree.gameObject());
    engine.step();
    EXPECT_FALSE(ref);
    // Destroying gives the running task its end just as disabling does.
    EXPECT_EQ(joined(), "a.end");
    EXPECT_EQ(system().treeCount(), 0u);
}

TEST_F(BehaviourTest, RestartAndCompletion) {
    auto& tree = treeOn("npc", twoSteps("a", "S"));
    system().tick();
    EXPECT_EQ(tree.status(), bt::Status::Success);
    journal().clear();
    system().tick();   // restarts by itself when complete
    // The previous tick completed the tree, and this one runs both steps again from the root
    // without a call to restart.
    EXPECT_EQ(joined(), "a.start a.update a.end b.start b.update b.end");

    tree.restartWhenComplete = false;
    system().tick();
    EXPECT_FALSE(tree.isRunning());
    journal().clear();
    system().tick();
    EXPECT_EQ(joined(), "");

    tree.restart();
    EXPECT_TRUE(tree.isRunning());
    system().tick();
    EXPECT_EQ(tree.status(), bt::Status::Success);

    // A restart in the middle ends what runs and begins at the root.
    auto& other = treeOn("other", twoSteps("c", "R"));
    system().tick();
    // The first tree has completed and no longer restarts, so what follows in the journal comes
    // from the second one alone.
    journal().clear();
    other.restart();
    system().tick();
    EXPECT_EQ(joined(), "c.end c.start c.update");
}

TEST_F(BehaviourTest, EventsAreSeenDuringTheNextTick) {
    auto asset = treeFrom(R"({"root": {"type": "Selector", "children": [
        {"type": "Sequence", "children": [
            {"type": "HasReceivedEvent", "fields": {"eventName": "hurt"}},
            {"type": "Probe", "fields": {"id": "react", "script": "S"}}]},
        {"type": "Probe", "fields": {"id": "idle", "script": "F"}}]}})");
    // Without an event the idle probe fails and so does the Selector, so the tree finishes every
    // tick and the next one starts at the root with the event check.
    auto& tree = treeOn("npc", asset);
    system().tick();
    tree.sendEvent("hurt");
    // Sent between ticks, the event is held back until the next tick begins.
    EXPECT_FALSE(tree.hasReceivedEvent("hurt"));
    journal().clear();
    system().tick();
    EXPECT_EQ(joined(), "react.start react.update react.end");
    journal().clear();
    system().tick();   // gone after one tick
    EXPECT_EQ(joined(), "idle.start idle.update idle.end");
}

TEST_F(BehaviourTest, ATaskMayStopOrDestroyItsOwnTreeMidTick) {
    auto replacement = treeFrom(R"({"root": {"type": "Probe", "fields": {"id": "c", "script": "R"}}})", "replacement");
    struct Case {
        const char* what;
        std::function<void(bt::Task&)> act;
        bool treeGone;
        const char* nextTick;   // the journal of the following frame
    };
    // Each action runs inside the update of a, the first of two steps. Only the restarted tree and
    // the one with a new asset have anything to do in the next frame; the others stay silent
    // because the tree is disabled or gone.
    const Case cases[] = {
        {"disable", [](bt::Task& t) { t.tree().setEnabled(false); }, false, ""},
        {"destroy the tree", [this](bt::Task& t) { engine.destroy(&t.tree()); }, true, ""},
        {"destroy the object", [this](bt::Task& t) { engine.destroy(&t.owner()); }, true, ""},
        {"new asset", [&](bt::Task& t) { t.tree().setAsset(replacement); }, false, "c.start c.update"},
        {"restart", [](bt::Task& t) { t.tree().restart(); }, false, "a.start a.update a.end b.start b.update b.end"},
    };
    for (const auto& c : cases) {
        journal().clear();
        actions()["a"] = c.act;
        auto& tree = treeOn("npc", twoSteps("a", "S"));
        engine::Ref<bt::Tree> ref(tree);
        engine.step();
        // The acting task returned Success, yet nothing after it ran, and it ended once.
        EXPECT_EQ(joined(), "a.start a.update a.end") << c.what;
        // Disabling, restarting or replacing the asset leaves the component in place, so the
        // reference is empty only in the two destroy cases.
        EXPECT_EQ(!ref, c.treeGone) << c.what;
        journal().clear();
        // Removed before the next frame, or the restart case would restart itself again and never
        // reach b.
        actions().erase("a");
        engine.step();
        EXPECT_EQ(joined(), c.nextTick) << c.what;
        // Clears away a surviving tree so that it does not write into the next case's journal.
        if (ref) engine.destroyImmediate(&ref->gameObject());
    }

    // From onStart of a running task: it ends once the tick unwinds.
    journal().clear();
    auto& tree = treeOn("npc", twoSteps("a", "R"));
    // The update destroys the owner and then returns Running, so nothing in the task's own result
    // would end it; the end still comes within the same step.
    actions()["a"] = [this](bt::Task& t) { engine.destroy(&t.owner()); };
    engine.step();
    EXPECT_EQ(joined(), "a.start a.update a.end");
}

TEST_F(BehaviourTest, TheSystemTicksInCreationOrderAtItsInterval) {
    auto one = treeFrom(R"({"root": {"type": "Probe", "fields": {"id": "first", "script": "R"}}})");
    auto two = treeFrom(R"({"root": {"type": "Probe", "fields": {"id": "second", "script": "R"}}})");
    auto late = treeFrom(R"({"root": {"type": "Probe", "fields": {"id": "late", "script": "R"}}})");
    // The object named b is made first, so the order expected below cannot come from sorting by
    // name.
    treeOn("b", one);
    treeOn("a", two);
    // A tree started during a tick ticks from the next one.
    bool added = false;
    actions()["second"] = [&](bt::Task&) {
        // The probe updates on every tick, so the flag limits it to adding one tree. That happens
        // while the system is going through its trees.
        if (!std::exchange(added, true)) treeOn("c", late);
    };
    engine.step();
    EXPECT_EQ(joined(), "first.start first.update second.start second.update");
    journal().clear();
    engine.step();
    EXPECT_EQ(joined(), "first.update second.update late.start late.update");
    EXPECT_EQ(&bt::TreeSystem::instance(engine), &system());
    EXPECT_EQ(bt::TreeSystem::find(engine), &system());

    // Every 0.25 s of game time: a second of 60 frames gives four ticks.
    system().setUpdateInterval(0.25f);
    uint64_t before = system().tickCount();
    engine.runFor(1.0);
    // 1.0 divided by 0.25 is four ticks.
    EXPECT_EQ(system().tickCount() - before, 4u);
    engine.setTimeScale(0.5);
    before = system().tickCount();
    engine.runFor(1.0);
    // At half speed one second of running is 0.5 of game time, which holds two intervals.
    EXPECT_EQ(system().tickCount() - before, 2u);
    // The next tick it announces comes in the first frame at or past that time, and not before.
    const double due = system().nextTickTime();
    EXPECT_GT(due, engine.timeAsDouble());
    EXPECT_LE(due, engine.timeAsDouble() + 0.25 + 1e-6);
    before = system().tickCount();
    // Sixty frames at half speed cover 0.5 of game time, twice the interval, so the loop is
    // bounded yet long enough for the tick to come.
    for (int frame = 0; frame < 60 && system().tickCount() == before; ++frame) {
        // Checked before each step: as long as the tick has not happened, its announced time must
        // still lie ahead.
        EXPECT_LT(engine.timeAsDouble() + 1e-9, due);
        engine.step();
    }
    EXPECT_EQ(system().tickCount(), before + 1);
    EXPECT_GE(engine.timeAsDouble() + 1e-9, due);
    // The tick may come late by less than one frame, since it can only happen on a frame.
    EXPECT_LT(engine.timeAsDouble(), due + engine.deltaTime());
    EXPECT_GT(system().nextTickTime(), engine.timeAsDouble());
}

TEST_F(BehaviourTest, AnEngineWithoutTreesHasNoSystem) {
    // Asked before any tree exists, find reports null instead of making a system.
    EXPECT_EQ(bt::TreeSystem::find(engine), nullptr);
    treeOn("npc", twoSteps());
    EXPECT_NE(bt::TreeSystem::find(engine), nullptr);
}

} // namespace
