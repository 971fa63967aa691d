// Store screens: one frame of 200 turning previews (about half of them in the list camera's view), and the
// rebuild of a store list of 200 items on the real store templates (rows made, previews built, the old rows
// destroyed at the end of the frame).
#include "core/ZELUtil.h"
#include "economy/StorePlaceholder.h"
#include "economy/StoreUI.h"
#include "economy/StoreUIItemSet.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Camera.h"
#include "ui/Screen.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace game;

namespace {

constexpr int COUNT = 200;

// Each benchmark builds its own World, with 200 item templates registered in memory beside the
// content folder's own. The destructor body runs before the members go, so resetRun() still has a
// live engine.
struct World {
    engine::Engine engine;
    engine::LogCapture quiet;

    World() {
        ZELUtil::resetRun();
        ZELUtil::registerTypes();
        registerItemTypes();
        ui::setScreenSize({1280, 720});
        engine.resources().setFolder(std::string(MARROWBY_SOURCE_DIR) + "/content/resources");
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        ZELUtil::inputable = true;
        ZELUtil::getInstance();
        const char* types[] = {"Weapon", "Armor", "GroupedItem", "UnGroupedItem"};
        // Types repeat every four items, fifty of each, and the price equals the index: Good7 is
        // an UnGroupedItem priced 7. Distinct prices leave no ties when the list is sorted.
        for (int i = 0; i < COUNT; ++i) {
            const std::string name = "Good" + std::to_string(i);
            engine.resources().registerTemplate(
                "misc/" + name, {{"name", name},
                                 {"components", {{{"type", types[i % 4]},
                                                  {"fields", {{"price", i}, {"spin", true}, {"manualSize", {1, 1, 1}}}}},
                                                 {{"type", "MeshRenderer"}}}}});
        }
        engine.step(1.0 / 60);
    }
    ~World() { ZELUtil::resetRun(); }
};

void BM_OneFrameOf200Placeholders(benchmark::State& state) {
    World w;
    engine::GameObject& camObject = w.engine.createObject("ListCamera");
    auto& camera = camObject.addComponent<engine::Camera>();
    camera.orthographic = true;
    // The view reaches 50 units either side of the camera's height, from -50 to 50. Row 0 sits at
    // -50, row 100 at 50 and row 199 at 149.
    camera.orthographicSize = 50;
    camObject.transform().setPosition({0, 0, -10});
    engine::GameObject& list = w.engine.createObject("List");
    for (int i = 0; i < COUNT; ++i) {
        engine::GameObject& row = w.engine.createObject("Row", &list.transform());
        // Rows one unit apart upwards from the bottom of the view: the upper half lies outside it.
        row.transform().setLocalPosition({0, float(i) - 50, 0});
        engine::GameObject& holder = w.engine.createObject("ObjectPlaceHolder2", &row.transform());
        holder.addComponent<StorePlaceholder>();
        // The item serves just as the source of the preview and is destroyed once that is made.
        // Its name must be one World registered, since the result is dereferenced at once.
        VorlikItem* item = instantiateItem("Good" + std::to_string(i));
        StorePlaceholder::createItemPreview(*item, holder.transform(), "uiItem");
        w.engine.destroy(&item->gameObject());
    }
    w.engine.step(1.0 / 60);   // every placeholder finds its item and takes its renderer
    for (auto _ : state) w.engine.step(1.0 / 60);
}
BENCHMARK(BM_OneFrameOf200Placeholders)->Unit(benchmark::kMicrosecond);

// The baseline for the placeholder frame: the same World without camera, rows or previews. The
// difference between the two is what the previews cost.
void BM_EmptyFrame(benchmark::State& state) {
    World w;
    for (auto _ : state) w.engine.step(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_Rebuild200ItemStoreList(benchmark::State& state) {
    World w;
    w.engine.createObject("CharacterRoot");
    w.engine.createObject("Player").addComponent<PlayerAttackComponent>();
    engine::GameObject* screen = w.engine.instantiate("ui/StoreUI");
    auto* set = screen->getComponent<StoreUIItemSet>();
    // The set is filled before StoreUI is added, so the component finds the complete list whenever
    // it first reads it.
    for (int i = 0; i < COUNT; ++i) set->itemNameList.push_back("Good" + std::to_string(i));
    set->sortByPrice = true;
    StoreUI& store = screen->addComponent<StoreUI>();
    screen->setName("StoreUI");
    store.filterMisc();
    // Cleared after filterMisc(), so no type filter from that call narrows the list, whose items
    // are of four types.
    store.typeFilter.reset();
    w.engine.step(1.0 / 60);
    for (auto _ : state) {
        store.refreshItemList(true);
        // The frame belongs in the timing: replaced rows are destroyed at its end. Without it
        // their cost would be missed and old rows would pile up from one rebuild to the next.
        w.engine.step(1.0 / 60);
    }
    // Read after the last frame, when the replaced rows are gone, so the count shows whether the
    // list was really filled.
    state.counters["rows"] = double(store.findUnder("StoreItemList")->transform().childCount());
}
BENCHMARK(BM_Rebuild200ItemStoreList)->Unit(benchmark::kMillisecond);

} // namespace
