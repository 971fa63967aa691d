// The hub's incoming path: one decoded server message through the handler table to its row.
#include "net/NetworkCore.h"
#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <benchmark/benchmark.h>

namespace {

// The hub and one other player, "bob", known to the registry of remote characters as on a live room.
struct Fixture {
    engine::Engine engine;
    game::NetworkCore* hub = nullptr;
    game::NetworkAttackComponent* bob = nullptr;

    Fixture() {
        engine::Log::setConsole(false);
        game::ZELUtil::resetRun();
        hub = &engine.createObject("Hub").addComponent<game::NetworkCore>();
        bob = &engine.createObject("bob").addComponent<game::NetworkAttackComponent>();
        bob->nickName = "bob";
        game::NACManager::get()->addPlayer(*bob);
        hub->installServerMessageHandlers();
        engine.step();
    }
};

// A relayed move of another player, the commonest message in a busy room: it walks bob's character
// between two points a few units from where it stands, so every message sets a new move target.
void BM_DispatchRelayedMove(benchmark::State& state) {
    Fixture f;
    gs::Object there;
    there.putShort("a", game::NetworkCore::ACTION_MOVE)
        .putText("playerName", "bob")
        .putBool("isRun", true)
        .putFloatArray("pos", {1, 0, 3});
    f.hub->onPluginMessage(there);  // the first move places the character
    there.putFloatArray("pos", {4, 0, 3});
    gs::Object back = there;
    back.putFloatArray("pos", {1, 0, 6});
    if (f.bob->transform().position() != glm::vec3(1, 0, 3)) {
        state.SkipWithError("the move row did not place the character");
        return;
    }
    bool forth = true;
    for (auto _ : state) {
        f.hub->onPluginMessage(forth ? back : there);
        forth = !forth;
    }
    if (!f.bob->isInterpolating || f.bob->networkTargetPosition != (forth ? glm::vec3(4, 0, 3) : glm::vec3(1, 0, 6)))
        state.SkipWithError("the move row did not reach the character");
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
