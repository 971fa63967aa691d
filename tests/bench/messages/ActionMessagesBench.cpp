// Queued grants, floating display texts and name tags, timed.
// One fetch answer of 100 queued grants applied on the local player: each item made from its template (half
// of them read from a saved record) and picked up, the ids kept for the closing save. No hub: the save
// waits, as it does while the connection settles, so only the client's own work is timed.
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"
#include "ui/HudFloatingText.h"
#include "ui/PlayerNameLabel.h"
#include "actors/NetworkAttackComponent.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace game;

namespace {

constexpr int GRANTS = 100;

gs::Object grantsAnswer() {
    ItemSerializer record;
    record.addString("saveItemList0sn", "p,1|2,Vest");
    std::string recordText = record.toJson();
    for (std::size_t at; (at = recordText.find('|')) != std::string::npos;) recordText.replace(at, 1, "zelpipedelimzel");
    gs::Object answer;
    for (int i = 0; i < GRANTS; ++i) {
        const std::string key = std::to_string(i);
        const std::string body = i % 2 ? "Vest|1|" + recordText : "Pebble|3";
        answer.putTextArray(key, {"5", std::to_string(1000 + i)});
        answer.putBytes(key + "b", gs::Bytes(body.begin(), body.end()));
    }
    return answer;
}

void BM_Apply100QueuedGrants(benchmark::State& state) {
    engine::Engine engine;
    engine::LogCapture quiet;
    ZELUtil::resetRun();
    ZELUtil::registerTypes();
    registerItemTypes();
    engine.scenes().registerScene("World", [](engine::Scene&) {});
    engine.scenes().loadScene("World");
    engine.resources().registerTemplate("misc/Pebble", {{"name", "Pebble"}, {"components", {{{"type", "GroupedItem"}}}}});
    engine.resources().registerTemplate("armor/Vest", {{"name", "Vest"}, {"components", {{{"type", "Armor"}}}}});
    const gs::Object answer = grantsAnswer();
    for (auto _ : state) {
        state.PauseTiming();
        auto& object = engine.createObject("Player");
        auto& player = object.addComponent<PlayerAttackComponent>();
        state.ResumeTiming();
        player.onActionMessages(answer);
        benchmark::DoNotOptimize(player.itemList.size());
        state.PauseTiming();
        if (player.pendingActionMessageIds.size() != GRANTS) state.SkipWithError("grants not all applied");
        engine.destroyImmediate(&object);
        engine.step(0);
        state.ResumeTiming();
    }
    ZELUtil::resetRun();
}
BENCHMARK(BM_Apply100QueuedGrants)->Unit(benchmark::kMillisecond);

// The display's floating texts with 50 entries on screen: one frame step (rise, fade, growth, stacking).
void BM_FloatingTextFrameWith50Entries(benchmark::State& state) {
    engine::Engine engine;
    engine::LogCapture quiet;
    ZELUtil::resetRun();
    ZELUtil::registerTypes();
    engine.scenes().registerScene("World", [](engine::Scene&) {});
    engine.scenes().loadScene("World");
    auto& object = engine.createObject("HudFloatingText");
    object.addComponent<ui::RectTransform>().setSizeDelta({400, 300});
    auto& hud = object.addComponent<HudFloatingText>();
    engine.step(0.01);
    for (int i = 0; i < 50; ++i) hud.add("line " + std::to_string(i), ui::Color::white(), 1000.0f + float(i));
    for (auto _ : state) {
        hud.update();
        benchmark::DoNotOptimize(hud.activeEntries.data());
    }
    if (hud.activeEntries.size() != 50) state.SkipWithError("entries lost");
    ZELUtil::resetRun();
}
BENCHMARK(BM_FloatingTextFrameWith50Entries)->Unit(benchmark::kMicrosecond);

// 200 name tags over other players' characters: one frame (each turns to the camera).
void BM_NameTagFrameWith200Tags(benchmark::State& state) {
    engine::Engine engine;
    engine::LogCapture quiet;
    ZELUtil::resetRun();
    ZELUtil::registerTypes();
    engine.scenes().registerScene("World", [](engine::Scene&) {});
    engine.scenes().loadScene("World");
    engine.createObject("PlayerCamera").transform().setPosition({0, 10, -20});
    std::vector<PlayerNameLabel*> tags;
    for (int i = 0; i < 200; ++i) {
        auto& avatar = engine.createObject("p" + std::to_string(i));
        avatar.transform().setPosition({float(i % 20), 0, float(i / 20)});
        auto& tagObject = engine.createObject("NameTag", &avatar.transform());
        tags.push_back(&tagObject.addComponent<PlayerNameLabel>());
        engine.createObject("PlayerNameLabel", &tagObject.transform()).addComponent<ui::UILabel>();
        avatar.addComponent<NetworkAttackComponent>();
    }
    engine.step(0.01);
    for (auto _ : state) {
        for (PlayerNameLabel* tag : tags) tag->update();
        benchmark::DoNotOptimize(tags.front()->transform().rotation());
    }
    ZELUtil::resetRun();
}
BENCHMARK(BM_NameTagFrameWith200Tags)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
