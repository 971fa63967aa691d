// A player's saved items: 200 items of mixed classes (four stacks, equipment, weapons, keys, one piece worn)
// written as one record, turned into JSON text, parsed back and re-created on a fresh fighter.
#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace game;

namespace {

// Must stay at 5 or more, because the constructor equips itemList[4]. The fill loop and the
// items-per-second counter both use it, so the reported rate follows any change.
constexpr int ITEMS = 200;

struct Items {
    engine::Engine engine;
    engine::LogCapture quiet;
    AttackComponent* owner = nullptr;

    Items() {
        ZELUtil::resetRun();
        ZELUtil::registerTypes();
        registerItemTypes();
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        auto& res = engine.resources();
        for (const char* stack : {"Pebble", "Apple", "Nail", "Marble"})
            res.registerTemplate(std::string("misc/") + stack,
                                 {{"name", stack}, {"components", {{{"type", "GroupedItem"}, {"fields", {{"price", 3}}}}}}});
        res.registerTemplate("armor/Vest", {{"name", "Vest"}, {"components", {{{"type", "Armor"}, {"fields", {{"maxLife", 80}}}}}}});
        res.registerTemplate("weapons/Bat", {{"name", "Bat"}, {"components", {{{"type", "Weapon"}, {"fields", {{"damage", 9}}}}}}});
        res.registerTemplate("misc/Key", {{"name", "Key"}, {"components", {{{"type", "VehicleKey"}}}}});
        owner = &engine.createObject("Owner").addComponent<AttackComponent>();
        const char* singles[] = {"Vest", "Bat", "Key"};
        const char* stacks[] = {"Pebble", "Apple", "Nail", "Marble"};
        // The flag is static and would outlive this fixture, so it is raised just for the fill and
        // lowered again right after the loop.
        VorlikItem::ignoreCapacity = true;
        for (int i = 0; i < ITEMS; ++i) {
            // One stack of each kind, as a fighter holds them; the rest single items.
            const std::string name = i < 4 ? stacks[i] : singles[i % 3];
            // The first four come from stacks, then i % 3 picks the single: item 4 is Bat, item 5
            // Key, item 6 Vest.
            VorlikItem* item = instantiateItem(name);
            item->sn = "owner," + std::to_string(i) + "," + name;
            // Levels cycle through 1 to 30 and prices rise by 7, so the saved values differ: item
            // 31 gets level 2 and price 217.
            item->setLevel(i % 30 + 1);
            item->setPrice(i * 7);
            owner->itemList.emplace_back(item);
            item->owner = engine::Ref<AttackComponent>(owner);
        }
        VorlikItem::ignoreCapacity = false;
        // Index 4 is the first single, a Bat (4 % 3 = 1). The cast yields null for an item of
        // another class, so a change to the name tables must keep equipment at this index.
        owner->equippedItems.emplace_back(dynamic_cast<EquipmentItem*>(owner->itemList[4].get()));
    }
    // Runs before the members are destroyed, so the engine still exists while the run state is
    // reset.
    ~Items() { ZELUtil::resetRun(); }
};

void BM_WriteJsonAndRecreate200Items(benchmark::State& state) {
    Items items;
    for (auto _ : state) {
        ItemSerializer record;
        record.forServerSave = 1;
        record.reset();
        record.writeItemLists(*items.owner);
        const std::string text = record.toJson();
        ItemSerializer loaded;
        loaded.fromJson(text);
        // Each pass re-creates the items on a new fighter, so none pile up from earlier passes;
        // making that fighter is not timed.
        state.PauseTiming();
        AttackComponent& fresh = items.engine.createObject("Fresh").addComponent<AttackComponent>();
        state.ResumeTiming();
        const std::vector<VorlikItem*> made = loaded.recreateItems(fresh);
        benchmark::DoNotOptimize(made.data());
        state.PauseTiming();
        // Entries may be null and are skipped. The items go before their fighter, all outside the
        // timed part.
        for (VorlikItem* item : made)
            if (item) items.engine.destroyImmediate(&item->gameObject());
        items.engine.destroyImmediate(&fresh.gameObject());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(BM_WriteJsonAndRecreate200Items)->Unit(benchmark::kMillisecond);

// The same write, JSON text and parse without re-creating any item, so comparing the two
// benchmarks shows roughly what re-creation costs.
void BM_WriteAndJsonOnly(benchmark::State& state) {
    Items items;
    for (auto _ : state) {
        ItemSerializer record;
        record.reset();
        record.writeItemLists(*items.owner);
        const std::string text = record.toJson();
        ItemSerializer loaded;
        benchmark::DoNotOptimize(loaded.fromJson(text));
    }
}
BENCHMARK(BM_WriteAndJsonOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
