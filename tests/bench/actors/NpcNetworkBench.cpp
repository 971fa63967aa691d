// 200 controlled NPCs' network step, the way the frame runs it: half of them walk (announced about three
// times a second), half stand (every 3 s), each checks its range every 4 s. The hub only counts the sends.
// Budget: at most 1 us per NPC a frame.
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZELMMOItem.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int CROWD = 200;

class CountingHub : public game::NetworkCore {
public:
    long sends = 0;
    void onEnable() override {}
    void update() override {}
    bool send(const gs::Object& params) override { return send(params, false); }
    bool send(const gs::Object&, bool) override {
        ++sends;
        return true;
    }
};

struct Crowd {
    engine::Engine engine;
    CountingHub* hub = nullptr;
    std::vector<game::NetworkedNPC*> npcs;

    Crowd() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::RemoteContent::config = nlohmann::json::object();
        game::NPCPool::resetRun();
        game::registerActorTypes();
        game::NPCPool* pool = game::ZELUtil::findOrCreate<game::NPCPool>();
        engine.createObject("CharacterRoot");
        auto& player = engine.createObject("Player");
        player.addComponent<game::PlayerAttackComponent>().nickName = "bench";
        hub = &player.addComponent<CountingHub>();
        game::ZELUtil::getPlayer();
        game::NetworkCore::isLoggedIn = true;
        for (int i = 0; i < CROWD; ++i) {
            game::NPCAttackComponent* npc = pool->spawnNPC(i % 2 ? "Thug" : "Bully", 1000 + i, 10, false);
            npc->transform().setPosition({float(i % 20) * 3, 0, float(i / 20) * 3});
            npc->networkSync->setMine(true);
            npc->stopBehaviorTree();  // the trees have a benchmark of their own
            // Stepped by the benchmark alone, not by the frame as well.
            game::NetworkedNPC* sync = npc->networkSync.get();
            sync->setEnabled(false);
            sync->id = 1000 + i;
            npcs.push_back(sync);
        }
        engine.runFor(1.0);
    }
    ~Crowd() {
        game::NetworkCore::isLoggedIn = false;
        game::NPCPool::resetRun();
        game::ZELUtil::resetRun();
    }
};

void BM_ControlledNpcNetworkStep(benchmark::State& state) {
    Crowd crowd;
    const long before = crowd.hub->sends;
    long frames = 0;
    for (auto _ : state) {
        // The rest of the frame moves the clock on; only the network steps below are measured.
        state.PauseTiming();
        crowd.engine.step(1.0 / 60.0);
        for (std::size_t i = 0; i < crowd.npcs.size(); i += 2) crowd.npcs[i]->comp->speed = 2.0f;  // walking
        state.ResumeTiming();
        for (game::NetworkedNPC* npc : crowd.npcs) npc->update();
        ++frames;
    }
    state.counters["npc_step"] = benchmark::Counter(double(state.iterations()) * CROWD,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sends_per_frame"] = double(crowd.hub->sends - before) / double(frames);
}
BENCHMARK(BM_ControlledNpcNetworkStep)->Unit(benchmark::kMicrosecond);

} // namespace
