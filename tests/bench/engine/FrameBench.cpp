// The frame's own cost: component updates and resuming waiting routines.
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

namespace {

struct Spin : engine::Component {
    float value = 0;
    void update() override { value += 1.0f; }
};

// 10,000 objects with 3 components each; one frame = 30,000 updates.
void BM_Frame30kComponentUpdates(benchmark::State& state) {
    engine::Log::setConsole(false);
    engine::Engine e;
    e.setFixedDeltaTime(1000);   // no fixed steps in the measured frames
    for (int i = 0; i < 10000; ++i) {
        auto& go = e.createObject("o");
        go.addComponent<Spin>();
        go.addComponent<Spin>();
        go.addComponent<Spin>();
    }
    e.step();   // starts
    for (auto _ : state) e.step(1.0 / 60.0);
    // Seconds per component update (shown with a unit prefix, e.g. "5n" = 5 ns).
    state.counters["per_update"] =
        benchmark::Counter(30000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame30kComponentUpdates)->Unit(benchmark::kMicrosecond);

struct Host : engine::Component {};

engine::Routine waiter(int& n) {
    for (;;) {
        co_await engine::nextFrame();
        ++n;
    }
}

// Resuming 1,000 routines that wait for the next frame; the frame around them is measured separately.
void BM_Resume1000Routines(benchmark::State& state) {
    engine::Engine e;
    e.setFixedDeltaTime(1000);
    auto& host = e.createObject("host").addComponent<Host>();
    int n = 0;
    for (int i = 0; i < int(state.range(0)); ++i) host.startRoutine(waiter(n));
    e.step();
    for (auto _ : state) e.step(1.0 / 60.0);
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_Resume1000Routines)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
