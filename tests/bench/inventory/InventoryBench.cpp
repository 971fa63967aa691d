// The inventory screen over 500 items: one scroll event of the main grid (the top-row computation, the
// recycling of the rows that leave the view and the filling of those that come in), sweeping the list down
// and up a third of a row at a time; and the order document of 500 cells written and read back.
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/EventSystem.h"
#include "ui/Screen.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace game;

namespace {

constexpr int ITEMS = 500;

struct Inventory {
    engine::Engine engine;
    engine::LogCapture quiet;
    PlayerAttackComponent* player = nullptr;
    InventoryUI_New* screen = nullptr;

    Inventory() {
        ZELUtil::resetRun();
        ZELUtil::registerTypes();
        registerItemTypes();
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        ZELUtil::inputable = true;
        engine.resources().registerTemplate("misc/Pebble", {{"name", "Pebble"}, {"components", {{{"type", "UnGroupedItem"}}}}});
        engine.createObject("CharacterRoot");
        player = &engine.createObject("Player").addComponent<PlayerAttackComponent>();
        VorlikItem::ignoreCapacity = true;
        for (int i = 0; i < ITEMS; ++i) {
            VorlikItem* item = instantiateItem("Pebble");
            item->sn = "p" + std::to_string(i);
            item->pickUp(*player);
        }
        VorlikItem::ignoreCapacity = false;
        player->inventory();
        engine.step(1.0 / 60);
        engine.step(1.0 / 60);
        screen = InventoryUI_New::instance.get();
    }
    ~Inventory() { ZELUtil::resetRun(); }
};

void BM_ScrollEventOver500Cells(benchmark::State& state) {
    Inventory inv;
    ui::RectTransform* content = inv.screen->mainScrollRect->content.get();
    const float step = static_cast<float>(inv.screen->itemHeight + inv.screen->itemVerticalSpacing) / 3.0f;
    const float bottom = static_cast<float>(inv.screen->contentHeight) - 600.0f;
    float y = 0, dir = 1;
    int sinceFrame = 0;
    for (auto _ : state) {
        y += dir * step;
        if (y > bottom || y < 0) dir = -dir;
        content->setAnchoredPosition({0, y});
        inv.screen->onMainScroll();
        if (++sinceFrame == 64) {
            // Replaced previews go at the end of a frame.
            state.PauseTiming();
            inv.engine.step(1.0 / 60);
            sinceFrame = 0;
            state.ResumeTiming();
        }
    }
    int previews = 0;
    for (auto& slot : inv.screen->inventorySlots) previews += slot->attachedInventoryItem->previewsMade;
    state.counters["previews/event"] = benchmark::Counter(previews, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollEventOver500Cells);

void BM_WriteAndRead500CellOrder(benchmark::State& state) {
    Inventory inv;
    for (auto _ : state) {
        inv.screen->storeOrderJson();
        inv.screen->buildOrderList();
        benchmark::DoNotOptimize(inv.screen->orderList.size());
    }
}
BENCHMARK(BM_WriteAndRead500CellOrder);

} // namespace

BENCHMARK_MAIN();
