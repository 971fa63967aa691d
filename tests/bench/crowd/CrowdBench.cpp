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

void BM_CrowdFrame(benchmark::State& state) {
    World w;
    w.enter("Crowd");
    w.play(120);  // settle: spawns, first trees, the first fights' allocations
    const long before = testsupport::allocations.load();
    for (auto _ : state) w.engine.step(FRAME);
    state.counters["allocs_per_frame"] = double(testsupport::allocations.load() - before) / double(state.iterations());
    state.SetLabel("200 other players + 300 NPCs with bodies; budget 2000 us");
}
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Enters the crowded world, plays a second and a half of it, leaves for an empty scene; ten times in one process.
void BM_CrowdVisits(benchmark::State& state) {
    World w;
    std::vector<double> cost;
    for (auto _ : state) {
        cost.clear();
        for (int visit = 0; visit < 10; ++visit) {
            w.enter("Crowd");
            w.play(60);
            cost.push_back(w.play(30));
            w.enter("Empty");
            std::fprintf(stderr, "visit %d: %.0f us a frame\n", visit + 1, cost.back());
        }
    }
    state.counters["first_visit_us"] = cost.front();
    state.counters["last_visit_us"] = cost.back();
    state.counters["last_over_first"] = cost.back() / cost.front();
}
BENCHMARK(BM_CrowdVisits)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
