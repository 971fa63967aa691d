// A crowded world built from the shipped templates: 200 other players (body, animator, name label) and
// 300 NPCs (body, animator, behaviour tree, physics) around the local player, one 60 Hz frame with a 50 Hz
// physics step on one core. Budget: 2 ms a frame, no allocation in steady state. And the same world
// entered, played and left ten times: the last visit's frame costs what the first one's did.
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZELMMOItem.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/world/Physics.h"

#include "testsupport/CountingNew.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int PLAYERS = 200;
constexpr int NPCS = 300;
constexpr double FRAME = 1.0 / 60.0;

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

// The crowded scene: a floor, the shipped player, and the crowd spread over 90 x 90 units.
void buildCrowd(engine::Scene&) {
    engine::Engine& e = engine::Engine::current();
    auto& floor = engine::GameObject::create("Floor");
    floor.transform().setPosition({0, -1, 0});
    floor.addComponent<engine::BoxCollider>().size = {400, 2, 400};
    game::PlayerAttackComponent* player = game::ZELUtil::getPlayer();
    if (player) {
        if (auto* old = player->getComponent<game::NetworkCore>()) e.destroy(old);
        player->gameObject().addComponent<CountingHub>().playerName = "bench";
        player->nickName = "bench";
    }
    for (int i = 0; i < PLAYERS; ++i) {
        engine::GameObject* other = game::ZELUtil::instantiate("networkPlayer");
        if (!other) continue;
        other->setName("peer" + std::to_string(i));
        other->transform().setPosition({float(i % 20) * 4.5f - 45, 2.5f, float(i / 20) * 9 - 45});
        if (auto* f = other->getComponent<game::NetworkAttackComponent>()) f->nickName = other->name();
    }
    game::NPCPool* pool = game::ZELUtil::findOrCreate<game::NPCPool>();
    for (int i = 0; pool && i < NPCS; ++i) {
        game::NPCAttackComponent* npc = pool->spawnNPC(i % 2 ? "Thug" : "Bully", 1000 + i, 5, false);
        if (!npc) continue;
        npc->transform().setPosition({float(i % 20) * 4.5f - 43, 0, float(i / 20) * 6 - 45});
        npc->networkSync->setMine(true);
    }
}

struct World {
    engine::Engine engine;
    World() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::registerActorTypes();
        game::RemoteContent::config = nlohmann::json::object();
        game::NPCPool::resetRun();
        engine.resources().setFolder(MARROWBY_SOURCE_DIR "/content/resources");
        engine.setFixedDeltaTime(1.0 / 50.0);
        engine.scenes().registerScene("Crowd", buildCrowd);
        engine.scenes().registerScene("Empty", [](engine::Scene&) {});
        game::NetworkCore::isLoggedIn = true;
    }
    ~World() {
        game::NetworkCore::isLoggedIn = false;
        game::NPCPool::resetRun();
        game::ZELUtil::resetRun();
    }
    void enter(const char* scene) {
        engine.scenes().loadScene(scene);
        engine.step(FRAME);
    }
    // Microseconds a frame over the frames.
    double play(int frames) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) engine.step(FRAME);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / frames;
    }
};

// One world for every run of the frame benchmark: built and settled once, so repeated runs (and a profiler
// attached to them) see the steady state rather than the spawning.
std::unique_ptr<World>& crowdWorld() {
    static std::unique_ptr<World> w;
    return w;
}

void BM_CrowdFrame(benchmark::State& state) {
    auto& w = crowdWorld();
    if (!w) {
        w = std::make_unique<World>();
        w->enter("Crowd");
        // Settle past the start: spawns, first trees, and the NPCs that stood idle for ten seconds
        // switching to their flee trees one at a time (each builds its new tree once; the last of the
        // 300 switch some 25 seconds in).
        w->play(1800);
    }
    const long before = testsupport::allocations.load();
    for (auto _ : state) w->engine.step(FRAME);
    state.counters["allocs_per_frame"] = double(testsupport::allocations.load() - before) / double(state.iterations());
    state.counters["budget_us"] = 2000;
    state.counters["allocs_goal"] = 0;
    state.SetLabel("200 other players + 300 NPCs with bodies, one core; budget 2 ms a frame, no allocation");
}
// Ten seconds of game time a run, so what runs every few seconds (announcements, slow ticks) is averaged in.
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

// What a world left behind once the player is elsewhere: every object (inactive ones too) and routine.
struct Leftovers {
    long objects = 0;
    long routines = 0;
};
Leftovers leftovers(engine::Engine& e) {
    Leftovers l;
    e.forEachObject([&](engine::GameObject&) { ++l.objects; }, true);
    l.routines = long(e.routineCount());
    return l;
}

// Enters the crowded world, plays a second and a half of it, leaves for an empty scene; ten times in one
// process. The last visit's frame must cost what the first one's did, and each visit leave nothing behind.
void BM_CrowdVisits(benchmark::State& state) {
    crowdWorld().reset();
    World w;
    std::vector<double> cost;
    std::vector<Leftovers> left;
    for (auto _ : state) {
        cost.clear();
        left.clear();
        for (int visit = 0; visit < 10; ++visit) {
            w.enter("Crowd");
            w.play(60);
            cost.push_back(w.play(60));
            w.enter("Empty");
            w.play(2);
            left.push_back(leftovers(w.engine));
            std::fprintf(stderr, "visit %d: %.0f us a frame; left behind %ld objects, %ld routines\n", visit + 1,
                         cost.back(), left.back().objects, left.back().routines);
        }
    }
    state.counters["first_visit_us"] = cost.front();
    state.counters["last_visit_us"] = cost.back();
    state.counters["last_over_first"] = cost.back() / cost.front();
    state.counters["objects_left_first"] = double(left.front().objects);
    state.counters["objects_left_last"] = double(left.back().objects);
    state.counters["routines_left_last"] = double(left.back().routines);
    state.SetLabel("ten visits of the crowd; goal: last_over_first about 1, nothing more left after the last");
}
BENCHMARK(BM_CrowdVisits)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The shared world goes before the engine's own statics do.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    crowdWorld().reset();
    benchmark::Shutdown();
    return 0;
}
