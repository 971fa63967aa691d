// A started quest with 200 quest objects (each a talker checking the player's distance every half second,
// with its arrow and mark) and 50 givers turning to face a walking player, stepped at 60 Hz; budget 0.5 ms
// a frame over the same world without them.
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"
#include "quests/Quest.h"
#include "quests/scene/QuestGiver.h"
#include "quests/scene/QuestObject.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <engine/Transform.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int OBJECTS = 200;
constexpr int GIVERS = 50;
// Simulated time per step; the benchmark reports how long computing such a step really takes.
constexpr double FRAME = 1.0 / 60.0;

// Both benchmarks build this same world and differ just in the quests flag, so subtracting their
// times gives the cost of the quest objects and givers.
struct World {
    engine::Engine engine;
    engine::LogCapture quiet;
    game::PlayerAttackComponent* player = nullptr;
    int frameNo = 0;

    explicit World(bool quests) {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::GameStart::enableNetworking = false;
        engine.resources().setFolder(MARROWBY_SOURCE_DIR "/content/resources");
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        player = game::ZELUtil::getPlayer();
        if (quests) populate();
        // Five untimed steps let first-frame work finish before measuring.
        for (int i = 0; i < 5; ++i) engine.step(FRAME);
    }
    void populate() {
        engine::GameObject& q = engine.createObject("Crowded");
        auto& quest = q.addComponent<game::Quest>();
        for (int i = 0; i < OBJECTS; ++i) {
            engine::GameObject& o = engine.createObject("Target" + std::to_string(i), &q.transform());
            // A 20 x 10 grid around the player: some near enough to talk, most not.
            o.transform().setPosition({(i % 20) * 6.0f - 60.0f, 0.0f, (i / 20) * 6.0f - 30.0f});
            o.addComponent<game::QuestObject>().completeByTouch = true;
        }
        // Called after all targets are attached. The benchmark later expects twice OBJECTS, the
        // originals plus a copy of each.
        quest.initializeQuest();
        for (int i = 0; i < GIVERS; ++i) {
            engine::GameObject& g = engine.createObject("Giver" + std::to_string(i));
            // The index is used as an angle in radians, which spreads the givers around a circle
            // of radius 30 with no two in the same place.
            g.transform().setPosition({std::cos(float(i)) * 30.0f, 0.0f, std::sin(float(i)) * 30.0f});
            auto& giver = g.addComponent<game::QuestGiver>();
            giver.disableIfOnline = false;
            giver.lookAtPlayer = true;
        }
    }
    // Walks the player round a circle of radius 20 at one radian a simulated second, about 377
    // frames a lap. The move comes before the step, so distance checks and turning see the new
    // position.
    void frame() {
        const float t = float(++frameNo) * float(FRAME);
        player->transform().setPosition({std::cos(t) * 20.0f, 2.5f, std::sin(t) * 20.0f});
        engine.step(FRAME);
    }
};

void BM_WorldWithoutQuests(benchmark::State& state) {
    World w(false);
    for (auto _ : state) w.frame();
}
BENCHMARK(BM_WorldWithoutQuests)->Unit(benchmark::kMicrosecond);

void BM_QuestObjectsTalkersAndGiversFacingThePlayer(benchmark::State& state) {
    World w(true);
    // 400 objects are expected; any other count means the timed load is not the intended one, so
    // the run is reported as an error.
    if (w.engine.findObjectsOfType<game::QuestObject>().size() != 2 * OBJECTS) state.SkipWithError("no copies");
    for (auto _ : state) w.frame();
    int facing = 0;
    // Adds up the flags as 0 or 1. Givers that had dropped theirs would do less work and make the
    // time look better than it is.
    for (auto* g : w.engine.findObjectsOfType<game::QuestGiver>()) facing += g->lookAtPlayer;
    if (facing != GIVERS) state.SkipWithError("the givers stopped facing the player");
}
BENCHMARK(BM_QuestObjectsTalkersAndGiversFacingThePlayer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
