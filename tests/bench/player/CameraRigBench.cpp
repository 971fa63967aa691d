// The camera rig's work in one frame: the pivot's follow, the zoom with its one line test against 200 wall
// boxes, and one spin drag step. Budget: at most 5 us a frame for the three, with the colliders' poses synced
// once for the frame (BM_RigFrame); BM_RigFrameSyncingPoses also pays the pose check of all 200 walls that a
// query makes when nothing synced before it.
#include "core/ZELUtil.h"
#include "player/CameraRig.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/world/Physics.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

namespace {

struct Rig {
    engine::Engine engine;
    game::MyFollowTransform* follow = nullptr;
    game::ZoomCamera* zoom = nullptr;
    game::MySpinWithMouse* spin = nullptr;
    engine::GameObject* target = nullptr;

    Rig() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        engine.scenes().registerScene("Bench", [](engine::Scene&) {});
        engine.scenes().loadScene("Bench");
        target = &engine.createObject("Target");
        target->transform().setRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
        auto& pivot = engine.createObject("CameraPivot");
        follow = &pivot.addComponent<game::MyFollowTransform>();
        follow->targetTransform = target;
        follow->faceForward = true;
        auto& cam = engine.createObject("PlayerCamera", &pivot.transform());
        cam.transform().setLocalPosition({0, 2, -10});
        zoom = &cam.addComponent<game::ZoomCamera>();
        // A street of walls, one of them behind the camera's line.
        for (int i = 0; i < 200; ++i) {
            auto& w = engine.createObject("Wall" + std::to_string(i));
            w.transform().setPosition({float(i % 20) * 6 - 60, 0, float(i / 20) * 6 - 30});
            w.addComponent<engine::BoxCollider>().size = {2, 4, 2};
        }
        auto& sensor = engine.createObject("RotateSensor");
        spin = &sensor.addComponent<game::MySpinWithMouse>();
        spin->target = &pivot;
        game::PlayerAttackComponent::disableAutoZoom = false;
        engine.step(0.02);
        engine::Physics::syncTransforms();
    }
};

void rigFrames(benchmark::State& state, bool syncPerQuery) {
    Rig r;
    engine::Physics::setAutoSyncTransforms(syncPerQuery);
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        r.target->transform().setPosition({x, 0, 0});
        r.follow->update();
        r.zoom->update();
        r.spin->spin(1, 0);
        game::PlayerAttackComponent::isDraggingCamera = false;
        benchmark::DoNotOptimize(r.zoom->appliedZoom);
    }
    engine::Physics::setAutoSyncTransforms(true);
}

void BM_RigFrame(benchmark::State& state) { rigFrames(state, false); }
BENCHMARK(BM_RigFrame);

void BM_RigFrameSyncingPoses(benchmark::State& state) { rigFrames(state, true); }
BENCHMARK(BM_RigFrameSyncingPoses);

} // namespace


namespace {

void BM_ZoomOnly(benchmark::State& state) {
    Rig r;
    for (auto _ : state) {
        r.zoom->update();
        benchmark::DoNotOptimize(r.zoom->appliedZoom);
    }
}
BENCHMARK(BM_ZoomOnly);

void BM_FollowAndSpin(benchmark::State& state) {
    Rig r;
    for (auto _ : state) {
        r.follow->update();
        r.spin->spin(1, 0);
        game::PlayerAttackComponent::isDraggingCamera = false;
    }
}
BENCHMARK(BM_FollowAndSpin);

} // namespace
