// 200 fighters' own per-frame step (turn, move, motion tracking), and whole frames of an engine holding them.
#include "combat/AttackComponent.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int FIGHTERS = 200;

// Points the shared content folder at the source tree before loading by name. A failed load
// throws, so the benchmark never runs with fighters that lack a controller.
std::shared_ptr<const engine::AnimatorController> fighterController() {
    engine::AnimatorController::contentFolder() = std::string(MARROWBY_SOURCE_DIR) + "/content/animators";
    std::string error;
    auto c = engine::AnimatorController::load("Fighter", error);
    if (!c) throw std::runtime_error(error);
    return c;
}

struct Arena {
    engine::Engine engine;
    std::vector<game::AttackComponent*> fighters;
    Arena() {
        engine::Log::setConsole(false);
        game::ZELUtil::resetRun();
        // A static flag, set before any fighter exists and cleared again by the destructor so that
        // it does not carry over once the arena is gone.
        game::QuestInitializer::isDoneInitForBlendVarSake = true;
        auto controller = fighterController();
        for (int i = 0; i < FIGHTERS; ++i) {
            engine::GameObject& go = engine.createObject("fighter" + std::to_string(i));
            // Rows of 20, 4 units apart; i / 20 is an integer division. Fighter 45 stands at x 20,
            // z 8.
            go.transform().setPosition({(i % 20) * 4.0f, 0.0f, (i / 20) * 4.0f});
            auto& body = go.addComponent<engine::CapsuleCollider>();
            body.isTrigger = true;
            // All the animators share the one controller, loaded once.
            go.addComponent<engine::Animator>().setController(controller);
            auto& f = go.addComponent<game::AttackComponent>();
            f.detectFallHeight = true;
            fighters.push_back(&f);
        }
        engine.runFor(0.5);  // past the motion-tracking delay
    }
    ~Arena() { game::QuestInitializer::isDoneInitForBlendVarSake = false; }

    // Keeps every fighter turning and moving, as fighters in a fight do.
    void rearm(int frame) {
        for (int i = 0; i < FIGHTERS; ++i) {
            game::AttackComponent* f = fighters[std::size_t(i)];
            // Only the turn is checked: a fighter still turning is left alone, and one that has
            // finished gets a new turn and a new move together.
            if (f->turnFramesRemaining() < 1) {
                const glm::vec3 p = f->transform().position();
                // Both targets lie one unit away. The facing angle depends on frame + i, so it
                // changes from order to order, while the move direction depends on i alone and
                // stays the same for a fighter. Fighter 0 at frame 0 faces along +x and moves
                // along +z.
                f->faceTowards(p + glm::vec3(std::cos(float(frame + i)), 0.0f, std::sin(float(frame + i))), 10);
                f->moveTo(p + glm::vec3(std::sin(float(i)), 0.0f, std::cos(float(i))), true, false, 10);
            }
        }
    }
};

void BM_FighterStep(benchmark::State& state) {
    Arena arena;
    int frame = 0;
    for (auto _ : state) {
        // This runs on the clock, so its pass over the fighters is part of the measured time.
        arena.rearm(frame++);
        // Called directly with no engine step in the loop, so the figure leaves out animators,
        // physics and the rest of the frame.
        for (game::AttackComponent* f : arena.fighters) f->update();
    }
    state.counters["perFighter"] =
        benchmark::Counter(double(state.iterations()) * FIGHTERS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FighterStep)->Unit(benchmark::kMicrosecond);

// The whole engine frame with the 200 fighters in it (their step, animators, trigger physics, routines).
void BM_ArenaFrame(benchmark::State& state) {
    Arena arena;
    int frame = 0;
    for (auto _ : state) {
        arena.rearm(frame++);
        arena.engine.step(1.0 / 50.0);
    }
    // The whole frame is divided among the fighters, shared engine work included: a 2 ms frame
    // reads as 10 us each.
    state.counters["perFighter"] =
        benchmark::Counter(double(state.iterations()) * FIGHTERS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMicrosecond);

} // namespace
