#include "services/PlatformServices.h"

#include "engine/Engine.h"
#include "net/NetworkCore.h"

namespace game {

std::string PlatformServices::getAppVersion() {
    engine::Engine* e = engine::Engine::currentOrNull();
    return e ? e->device().appVersion : std::string();
}

void PlatformServices::logEarnVirtualCurrency(std::int64_t amount) {
    if (backend().logEarnVirtualCurrency) backend().logEarnVirtualCurrency(amount);
}

void PlatformServices::trackOnServer(std::string_view text) {
    if (NetworkCore* hub = getTrackingHub()) hub->track(text);
}

} // namespace game
