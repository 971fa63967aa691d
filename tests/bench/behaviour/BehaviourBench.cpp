// A crowd of 300 NPC trees of 12 nodes each: a Selector over guarded branches and lone conditions whose
// last branch is a Seek that keeps running, so every tick re-checks the higher conditions.
// Budget: at most 1 us per tree tick, and no heap allocation per tick after the first.
#include "behaviour/Behaviour.h"

#include "engine/Engine.h"
#include "engine/world/Navigation.h"

#include <benchmark/benchmark.h>

#include "testsupport/CountingNew.h"

using testsupport::allocations;

namespace {

constexpr int CROWD = 300;

const char* CROWD_TREE = R"({"type": "BehaviourTreeAsset", "fields": {
    "variables": {"target": {"type": "object"}, "speed": {"type": "float"}},
    "root": {"type": "Selector", "children": [
        {"type": "Sequence", "children": [
            {"type": "WithinDistance", "fields": {"target": {"var": "target"}, "distance": 2}},
            {"type": "Wait", "fields": {"duration": 1}}]},
        {"type": "Sequence", "children": [
            {"type": "HasReceivedEvent", "fields": {"eventName": "hurt"}},
            {"type": "SetVariable", "fields": {"variable": {"var": "speed"}, "value": 1}}]},
        {"type": "Sequence", "children": [
            {"type": "RandomChance", "fields": {"chance": 0}},
            {"type": "Wait", "fields": {"duration": 1}}]},
        {"type": "WithinDistance", "fields": {"target": {"var": "target"}, "distance": 1}},
        {"type": "Seek", "fields": {"target": {"var": "target"}}}]}}})";

struct Crowd {
    engine::Engine engine;
    bt::TreeSystem* system = nullptr;

    Crowd() {
        std::string why;
        auto asset = bt::TreeAsset::fromJson(nlohmann::json::parse(CROWD_TREE), "Crowd", why);
        if (!asset || asset->nodeCount() != 12) throw std::runtime_error("crowd tree: " + why);
        auto& player = engine.createObject("player");
        player.transform().setPosition({1000, 0, 1000});
        for (int i = 0; i < CROWD; ++i) {
            auto& npc = engine.createObject("npc");
            npc.transform().setPosition({float(i % 20), 0, float(i / 20)});
            npc.addComponent<engine::NavMeshAgent>();
            auto& tree = npc.addComponent<bt::Tree>();
            tree.setAsset(asset);
            tree.variables().set("target", player);
        }
        system = &bt::TreeSystem::instance(engine);
        system->tick();   // the first tick starts every Seek
    }
};

void BM_CrowdTreeTick(benchmark::State& state) {
    Crowd crowd;
    long before = allocations.load();
    for (auto _ : state) crowd.system->tick();
    long allocated = allocations.load() - before;
    state.counters["tree_tick"] = benchmark::Counter(double(state.iterations()) * CROWD,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_tick"] = double(allocated) / double(state.iterations());
    if (allocated != 0) state.SkipWithError("heap allocation while ticking");
}
BENCHMARK(BM_CrowdTreeTick)->Unit(benchmark::kMicrosecond);

// The same crowd inside whole frames: trees, agents and the rest of the frame.
void BM_CrowdFrame(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) crowd.engine.step(1.0 / 60.0);
    state.counters["frame"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMicrosecond);

} // namespace
