// The frame's own cost: component updates and resuming waiting routines.
#include "engine/Engine.h"

#include "../common/Ratios.h"

#include <benchmark/benchmark.h>

#include <coroutine>
#include <utility>
#include <vector>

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

// The baseline: the least a frame-wait can cost, a bare C++20 coroutine queue. Each coroutine puts its
// handle on the next pass's list and is resumed from it, with nothing checked on the way.
struct BareQueue {
    std::vector<std::coroutine_handle<>> now, next;
    void pass() {
        now.swap(next);
        for (auto h : now) h.resume();
        now.clear();
    }
};

struct BareTask {
    struct promise_type {
        BareTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {}
    };
    std::coroutine_handle<promise_type> handle;
};

struct NextPass {
    BareQueue& queue;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { queue.next.push_back(h); }
    void await_resume() const noexcept {}
};

BareTask bareWaiter(BareQueue& q, int& n) {
    for (;;) {
        co_await NextPass{q};
        ++n;
    }
}

void BM_BareCoroutineQueue(benchmark::State& state) {
    BareQueue q;
    int n = 0;
    std::vector<BareTask> tasks;
    for (int i = 0; i < int(state.range(0)); ++i) tasks.push_back(bareWaiter(q, n));
    for (auto _ : state) q.pass();
    benchmark::DoNotOptimize(n);
    for (auto& t : tasks) t.handle.destroy();
}
BENCHMARK(BM_BareCoroutineQueue)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"resume 1000: routines (net of the empty frame) / bare queue", "BM_Resume1000Routines/1000",
          "BM_BareCoroutineQueue/1000", "BM_Resume1000Routines/0"},
         {"resume 1000: routines (whole frame) / bare queue", "BM_Resume1000Routines/1000",
          "BM_BareCoroutineQueue/1000", ""}});
}
