// 100 other players' characters: their per-frame step while they slide towards fresh reports (a report
// per character every 0.2 s, as a moving player sends them), and the registry's detail pass over all 100.
// Budgets: at most 1 us per character a frame; at most 30 us a pass.
#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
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

constexpr int CROWD = 100;

struct Crowd {
    engine::Engine engine;
    game::PlayerAttackComponent* player = nullptr;
    game::NACManager* registry = nullptr;
    std::vector<game::NetworkAttackComponent*> others;

    Crowd() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::RemoteContent::config = nlohmann::json::object();
        game::registerActorTypes();
        engine.createObject("CharacterRoot");
        auto& p = engine.createObject("Player");
        player = &p.addComponent<game::PlayerAttackComponent>();
        player->nickName = "bench";
        game::ZELUtil::getPlayer();
        registry = game::NACManager::get();
        for (int i = 0; i < CROWD; ++i) {
            engine::GameObject* o = game::ZELUtil::instantiate("networkPlayer");
            auto* c = o->getComponent<game::NetworkAttackComponent>();
            o->setName("p" + std::to_string(i));
            c->nickName = o->name();
            registry->addPlayer(*c);
            c->setNetworkPosition({float(i % 10) * 4, 0, float(i / 10) * 4}, false);
            others.push_back(c);
        }
        engine.runFor(0.5);
        // Stepped by the benchmark alone, not by the frame as well.
        for (auto* c : others) c->setEnabled(false);
    }
    ~Crowd() { game::ZELUtil::resetRun(); }
};

void BM_RemotePlayersFrame(benchmark::State& state) {
    Crowd crowd;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.engine.step(1.0 / 60.0);
        if (frames % 12 == 0) {
            const float t = float(frames / 12 % 8);
            for (int i = 0; i < CROWD; ++i)
                crowd.others[std::size_t(i)]->setNetworkPosition({float(i % 10) * 4 + t, 0, float(i / 10) * 4 + t}, true);
        }
        state.ResumeTiming();
        for (game::NetworkAttackComponent* c : crowd.others) c->update();
        ++frames;
    }
    state.counters["avatar_frame"] = benchmark::Counter(double(state.iterations()) * CROWD,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemotePlayersFrame)->Unit(benchmark::kMicrosecond);

void BM_DetailPass(benchmark::State& state) {
    Crowd crowd;
    long passes = 0;
    for (auto _ : state) {
        // The local player walks about, so the order changes from pass to pass.
        state.PauseTiming();
        crowd.player->transform().setPosition({float(passes % 40), 0, float(passes % 37)});
        state.ResumeTiming();
        crowd.registry->manageNacLOD(*crowd.player);
        ++passes;
    }
}
BENCHMARK(BM_DetailPass)->Unit(benchmark::kMicrosecond);

} // namespace
