// A crowd of fighters: 500 trigger colliders moving every frame and 500 animators, stepped at 50 Hz.
#include "engine/Engine.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

// Measures engine steps over a grid of fighters, with moving triggers and animators switched on
// separately or together, and raycasts into the same grid. Each benchmark builds its own Crowd
// before timing; the step rows then call frame, which feeds the animators and advances the engine
// once.
constexpr int CROWD = 500;
constexpr double FRAME = 1.0 / 50.0; // one fixed step a frame

// Circles around home, staying within 3 units of it on each axis. The 1.3 factor keeps x and z out
// of step, so the path is not a plain circle and neighbours meet at varying moments.
struct Wander : Component {
    float phase = 0.0f;
    glm::vec3 home{0.0f};
    void update() override {
        phase += engine().deltaTime();
        transform().setPosition(home + glm::vec3(std::cos(phase) * 3.0f, 0.0f, std::sin(phase * 1.3f) * 3.0f));
    }
};

struct Counter : Component {
    int contacts = 0;
    void onTriggerEnter(Collider&) override { ++contacts; }
    void onTriggerExit(Collider&) override { ++contacts; }
};

// The content folder must be set before load, which looks the controller up by name. A failed load
// throws with the loader's message, ending the run instead of timing a crowd without animation.
std::shared_ptr<const AnimatorController> fighter() {
    AnimatorController::contentFolder() = std::string(MARROWBY_SOURCE_DIR) + "/content/animators";
    std::string error;
    auto c = AnimatorController::load("Fighter", error);
    if (!c) throw std::runtime_error(error);
    return c;
}

struct Crowd {
    Engine engine;
    std::vector<Animator*> animators;
    Crowd(bool colliders, bool anims) {
        engine.setFixedDeltaTime(FRAME);
        auto ctl = fighter();
        for (int i = 0; i < CROWD; ++i) {
            GameObject& go = engine.createObject("fighter" + std::to_string(i));
            // 25 x 20 grid, 4 units apart, so neighbours brush past each other now and then.
            go.transform().setPosition({(i % 25) * 4.0f, 0.0f, (i / 25) * 4.0f});
            if (colliders) {
                auto& w = go.addComponent<Wander>();
                // Taken before the first step, because update overwrites the position with an
                // offset from home.
                w.home = go.transform().position();
                // Starting phases one radian apart keep the fighters from moving in unison.
                w.phase = static_cast<float>(i);
                auto& c = go.addComponent<CapsuleCollider>();
                c.isTrigger = true;
                go.addComponent<Rigidbody>().setKinematic(true);
                go.addComponent<Counter>();
            }
            if (anims) {
                auto& a = go.addComponent<Animator>();
                a.setController(ctl);
                a.eventHandler = [](const AnimationEvent&) {};
                animators.push_back(&a);
            }
        }
        engine.step(FRAME);
    }
    void frame(int n) {
        // Drive the animators as fighters do: speed every frame, an attack now and then.
        for (std::size_t i = 0; i < animators.size(); ++i) {
            Animator* a = animators[i];
            // Cycles from 0 to 19.5 in steps of 0.5: frame 3, animator 50 gives 53 % 40 = 13, so
            // 6.5.
            a->setFloat("speed", static_cast<float>((n + i) % 40) * 0.5f);
            // Each animator attacks once in 97 frames, which spreads the triggers to five or six a
            // frame.
            if ((n + i) % 97 == 0) a->setTrigger("Attack1");
        }
        engine.step(FRAME);
    }
};

void BM_TriggerCrowd(benchmark::State& state) {
    Crowd crowd(true, false);
    int n = 0;
    for (auto _ : state) crowd.frame(n++);
    state.SetLabel("500 moving triggers, one 50 Hz step a frame");
}
BENCHMARK(BM_TriggerCrowd)->Unit(benchmark::kMicrosecond);

void BM_AnimatorCrowd(benchmark::State& state) {
    Crowd crowd(false, true);
    int n = 0;
    for (auto _ : state) crowd.frame(n++);
    state.SetLabel("500 animators a frame");
}
BENCHMARK(BM_AnimatorCrowd)->Unit(benchmark::kMicrosecond);

void BM_FighterFrame(benchmark::State& state) {
    Crowd crowd(true, true);
    int n = 0;
    for (auto _ : state) crowd.frame(n++);
    state.SetLabel("both together; budget 2 ms");
}
BENCHMARK(BM_FighterFrame)->Unit(benchmark::kMicrosecond);

// One ray into the crowd, as a fighter's fall check or a tap does; queries read every moved transform first.
void BM_RaycastIntoCrowd(benchmark::State& state) {
    // The loop never steps this crowd, so the rays meet the positions left by the constructor's
    // step.
    Crowd crowd(true, false);
    float x = 0.0f;
    for (auto _ : state) {
        // Sweeps x across the grid and wraps at 100; z = 40 in the ray is the centre line of row
        // 10.
        x = std::fmod(x + 0.37f, 100.0f);
        benchmark::DoNotOptimize(Physics::raycast({x, 50.0f, 40.0f}, {0, -1, 0}, 100.0f, -1));
    }
}
BENCHMARK(BM_RaycastIntoCrowd)->Unit(benchmark::kMicrosecond);

} // namespace
