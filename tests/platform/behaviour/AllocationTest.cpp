// Ticking built trees allocates nothing: the crowd of NPC trees must not touch the heap each frame.
#include "BehaviourFixture.h"

#include "engine/world/Navigation.h"

#include "testsupport/CountingNew.h"

using testsupport::allocations;

namespace {

using bttest::BehaviourTest;
using bttest::treeFrom;

// Builds twenty NPC trees that share one asset, lets one engine step do their first-time work,
// then ticks the tree system a hundred times and expects the global allocation count to stand
// still. The pointer below takes one deliberate allocation first, because a counter that was not
// hooked in would also report zero.
std::unique_ptr<int> sink;

TEST_F(BehaviourTest, TickingAllocatesNothingAfterTheFirstTick) {
    auto asset = treeFrom(R"({
        "variables": {"target": {"type": "object"}, "speed": {"type": "float"}, "near": {"type": "bool"}},
        "root": {"type": "Selector", "children": [
            {"type": "Sequence", "children": [
                {"type": "WithinDistance", "fields": {"target": {"var": "target"}, "distance": 2}},
                {"type": "Wait", "fields": {"duration": 1}}]},
            {"type": "Sequence", "children": [
                {"type": "HasReceivedEvent", "fields": {"eventName": "a rather long event name"}},
                {"type": "SetVariable", "fields": {"variable": {"var": "speed"}, "value": 1}}]},
            {"type": "Parallel", "children": [
                {"type": "Inverter", "child": {"type": "RandomChance", "fields": {"chance": 1}}},
                {"type": "Repeater", "count": 2, "child": {"type": "Wait", "fields": {"duration": 0}}}]},
            {"type": "Seek", "fields": {"target": {"var": "target"}}}]}})");
    auto& player = engine.createObject("player");
    // At 500 away the distance check of 2 fails, no event is sent, and the inverted certain chance
    // fails the Parallel, so the Selector reaches Seek.
    player.transform().setPosition({500, 0, 0});
    for (int i = 0; i < 20; ++i) {
        auto& npc = engine.createObject("npc");
        npc.addComponent<engine::NavMeshAgent>();
        auto& tree = npc.addComponent<bt::Tree>();
        tree.setAsset(asset);
        tree.variables().set("target", player);
    }
    engine.step();
    long counted = allocations.load();
    sink = std::make_unique<int>(1);
    ASSERT_GT(allocations.load(), counted) << "the counter sees allocations";
    // Read again here, since the deliberate allocation above has already raised the count.
    long before = allocations.load();
    // Ticks the system directly, so only tree work falls between the two readings.
    for (int i = 0; i < 100; ++i) system().tick();
    EXPECT_EQ(allocations.load() - before, 0);
}

} // namespace
