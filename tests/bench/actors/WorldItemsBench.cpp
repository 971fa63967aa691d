// 200 world items' frame: half owned here and moving (reported every 1 unit), half owned elsewhere and
// gliding toward a report that moves on. The hub only counts the sends. Budget: at most 0.5 us per item.
#include "actors/ZELMMOItem.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace {

constexpr int ITEMS = 200;

class CountingHub : public game::NetworkCore {
public:
    long sends = 0;
    void onEnable() override {}
    void update() override {}
    // Forwards to the other overload, so a message counts once whichever form the caller uses.
    bool send(const gs::Object& params) override { return send(params, false); }
    bool send(const gs::Object&, bool) override {
        ++sends;
        return true;
    }
};

struct Street {
    engine::Engine engine;
    CountingHub* hub = nullptr;
    std::vector<game::ZELMMOItem*> items;

    Street() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::RemoteContent::config = nlohmann::json::object();
        game::registerActorTypes();
        engine.createObject("CharacterRoot");
        auto& player = engine.createObject("Player");
        player.addComponent<game::PlayerAttackComponent>().nickName = "bench";
        hub = &player.addComponent<CountingHub>();
        game::ZELUtil::getPlayer();
        game::NetworkCore::isLoggedIn = true;
        for (int i = 0; i < ITEMS; ++i) {
            auto& o = engine.createObject("Crate");
            // Rows of 20, 3 units apart; the integer division picks the row. Item 45 stands at x
            // 15, z 6.
            o.transform().setPosition({float(i % 20) * 3, 0, float(i / 20) * 3});
            auto& item = o.addComponent<game::ZELMMOItem>();
            item.id = i;
            item.isSyncPosRot = true;
            // Even numbers are owned here, so the 200 items split into 100 and 100.
            item.isMine = i % 2 == 0;
            items.push_back(&item);
        }
        // The items are still enabled for this one frame; disabling them first would leave them
        // out of it.
        engine.step(1.0 / 60.0);
        // Stepped by the benchmark alone, not by the frame as well.
        for (game::ZELMMOItem* item : items) item->setEnabled(false);
    }
    ~Street() {
        // The flag is static and outlives this object, so it is cleared before another fixture is
        // built.
        game::NetworkCore::isLoggedIn = false;
        game::ZELUtil::resetRun();
    }
};

void BM_WorldItemsFrame(benchmark::State& state) {
    Street street;
    // Sends made during set-up are subtracted, leaving those of the measured loop.
    const long before = street.hub->sends;
    long frames = 0;
    // Half a degree a frame about the vertical axis, which is 30 degrees a second at 60 frames.
    const glm::quat turn = glm::angleAxis(glm::radians(0.5f), glm::vec3(0, 1, 0));
    for (auto _ : state) {
        // The engine step and the moves below prepare the frame off the clock; only the update
        // loop is timed.
        state.PauseTiming();
        street.engine.step(1.0 / 60.0);
        for (game::ZELMMOItem* item : street.items) {
            if (item->isMine) {  // driven here at 6 units a second, turning
                // At 0.1 a frame an item covers 1 unit in about ten frames, so by distance alone
                // the 100 owned items make roughly 10 sends a frame.
                item->transform().setPosition(item->transform().position() + glm::vec3(0.1f, 0, 0));
                item->transform().setRotation(turn * item->transform().rotation());
            } else {  // the owner's reports keep coming 5 units ahead
                // Set anew from the current position each frame, so the gap never closes and the
                // item cannot arrive and go idle.
                item->networkTargetPosition = item->transform().position() + glm::vec3(5, 0, 0);
            }
        }
        state.ResumeTiming();
        for (game::ZELMMOItem* item : street.items) item->update();
        ++frames;
    }
    // An inverted rate is time per item update: 1,000 frames make 200,000 updates, and if they
    // take 0.02 s the counter reads 0.1 us.
    state.counters["item_frame"] = benchmark::Counter(double(state.iterations()) * ITEMS,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sends_per_frame"] = double(street.hub->sends - before) / double(frames);
}
BENCHMARK(BM_WorldItemsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
