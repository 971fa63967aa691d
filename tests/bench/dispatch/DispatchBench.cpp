// The hub's incoming path: one decoded server message through the handler table to its row.
#include "net/NetworkCore.h"
#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    engine::Engine engine;
    game::NetworkCore* hub = nullptr;
    game::AttackComponent* bob = nullptr;
    int reached = 0;

    Fixture() {
        engine::Log::setConsole(false);
        game::ZELUtil::resetRun();
        hub = &engine.createObject("Hub").addComponent<game::NetworkCore>();
        bob = &engine.createObject("bob").addComponent<game::AttackComponent>();
        // The row asks for the sender's character: it ran.
        game::NetworkCore::remotePlayerLookup = [this](std::string_view, bool) {
            ++reached;
            return bob;
        };
        hub->installServerMessageHandlers();
    }
    ~Fixture() {
        game::NetworkCore::remotePlayerLookup = nullptr;
    }
};

// A relayed move of another player: the commonest message in a busy room.
void BM_DispatchRelayedMove(benchmark::State& state) {
    Fixture f;
    gs::Object move;
    move.putShort("a", game::NetworkCore::ACTION_MOVE)
        .putText("playerName", "bob")
        .putBool("isRun", true)
        .putFloatArray("pos", {1, 2, 3});
    for (auto _ : state) f.hub->onPluginMessage(move);
    if (f.reached == 0) state.SkipWithError("the row never ran");
}
BENCHMARK(BM_DispatchRelayedMove);

// A code with no row: looked up and dropped.
void BM_DispatchUnknownCode(benchmark::State& state) {
    Fixture f;
    gs::Object unknown;
    unknown.putShort("a", 31999).putText("playerName", "bob");
    for (auto _ : state) f.hub->onPluginMessage(unknown);
}
BENCHMARK(BM_DispatchUnknownCode);

} // namespace
