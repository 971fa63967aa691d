/*
 * Passes the app version, currency events and tracking texts on to the engine, the phone's
 * analytics and the tracking hub. Logging and tracking end quietly when the receiver is absent or
 * not ready, and a standard exception from the analytics is swallowed, so game code can call them
 * at any time.
 */
#include "services/PlatformServices.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "net/NetworkCore.h"
#include "phone/Phone.h"
#include "player/PlayerAttackComponent.h"

#include <algorithm>

namespace game {

std::string PlatformServices::getAppVersion() {
    engine::Engine* e = engine::Engine::currentOrNull();
    return e ? e->device().appVersion : std::string();
}

void PlatformServices::logEarnVirtualCurrency(std::int64_t amount) {
    // Comes before the analytics check, so the effect plays even when nothing can be logged.
    if (PlayerAttackComponent* player = ZELUtil::getPlayer()) player->playRewardEffect();
    if (!analyticsReady) return;
    try {
        phone().analytics().logEarnVirtualCurrency(amount);
    } catch (const std::exception&) {
    }
}

void PlatformServices::logSpendVirtualCurrency(std::string_view currency, std::int64_t value) {
    if (!analyticsReady) return;
    try {
        phone().analytics().logSpendVirtualCurrency(currency, value);
    } catch (const std::exception&) {
    }
}

void PlatformServices::trackOnServer(std::string_view text) {
    NetworkCore* hub = getTrackingHub();
    if (!hub) return;
    std::string compact(text);
    // Removes plain spaces only; tabs and line breaks stay.
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    hub->track(compact);
}

} // namespace game
