// The local player's frame with 200 "enemy" fighters around it, and the touch stick plus the
// camera-relative control. Budgets: an ordinary frame at most 5 us, a frame with the slow tick (the
// enemy scan) at most 150 us; stick plus movement at most 3 us a frame, allocating nothing.
#include "actors/NPCAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/world/Input.h"
#include "engine/world/Physics.h"
#include "engine/world/Quality.h"
#include "ui/Graphics.h"

#include "testsupport/CountingNew.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int CROWD = 200;

struct Scene {
    engine::Engine engine;
    game::PlayerAttackComponent* player = nullptr;
    game::MyCameraRelativeControl* control = nullptr;
    game::MyJoystick* stick = nullptr;

    Scene() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::registerActorTypes();
        game::RemoteContent::config = nlohmann::json::object();
        engine.resources().setFolder(MARROWBY_SOURCE_DIR "/content/resources");
        engine::Screen::setResolution(1280, 720, true);
        // A floor under the player's controller (its root stands 2.5 above it), as in the game's rooms.
        engine.scenes().registerScene("Bench", [](engine::Scene&) {
            auto& floor = engine::GameObject::create("Floor");
            floor.transform().setPosition({0, -3.5f, 0});
            floor.addComponent<engine::BoxCollider>().size = {400, 2, 400};
        });
        engine.scenes().loadScene("Bench");
        player = game::ZELUtil::getPlayer();
        control = player->getComponent<game::MyCameraRelativeControl>();
        for (int i = 0; i < CROWD; ++i) {
            auto& o = engine.createObject("enemy" + std::to_string(i));
            o.setTag("enemy");
            // Spread over 60 x 60 units: some near, most in sight, a few beyond.
            o.transform().setPosition({float(i % 20) * 3 - 30, 0, float(i / 20) * 6 - 30});
            o.addComponent<game::NPCAttackComponent>().setNpcLevel(3);
        }
        game::PlayerAttackComponent::allowMoving = true;
        engine.step(0.02);
        if (engine::GameObject* s = engine.find("LeftJoystick")) stick = s->getComponent<game::MyJoystick>();
    }
    ~Scene() {
        game::PlayerAttackComponent::allowMoving = false;
        engine::Input::reset();
    }
};

void BM_OrdinaryFrame(benchmark::State& state) {
    Scene s;
    s.player->update();  // the first slow tick, out of the way
    for (auto _ : state) s.player->update();
}
BENCHMARK(BM_OrdinaryFrame);

void BM_SlowTickFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.player->lastSlowTickTime = -10;
        s.player->update();
    }
    state.counters["enemies"] = CROWD;
}
BENCHMARK(BM_SlowTickFrame);

void BM_StickAndMovement(benchmark::State& state) {
    Scene s;
    if (!s.stick || !s.control) {
        state.SkipWithError("no stick or control in the player template");
        return;
    }
    // A thumb held on the stick, pushed up and right.
    const glm::vec2 at = s.stick->restRect.center();
    engine::Input::touchDown(0, at);
    s.engine.step(0.02);
    engine::Input::touchMove(0, at + glm::vec2(30, 40));
    s.engine.step(0.02);
    const long before = testsupport::allocations.load();
    for (auto _ : state) {
        s.stick->update();
        s.control->update();
    }
    const long allocated = testsupport::allocations.load() - before;
    state.counters["allocs_per_frame"] = double(allocated) / double(state.iterations());
    state.counters["stick_y"] = s.stick->position.y;
}
BENCHMARK(BM_StickAndMovement);

} // namespace
