// The free ways to earn VIP tokens: the rewarded advert, the offer wall and paid surveys. Each claim
// goes to the server, which alone decides what it grants.

#include "services/PlatformServices.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

namespace game {

namespace {

NetworkCore* playerHub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player) player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

std::string playerName() {
    if (NetworkCore* hub = playerHub(); hub && !hub->playerName.empty()) return hub->playerName;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    return player ? player->nickName : std::string();
}

void claimReward(const std::string& lootName, std::int32_t count, std::int32_t random) {
    NetworkCore* hub = playerHub();
    if (!hub) {
        engine::Log::warning("no network hub to claim the reward " + lootName);
        return;
    }
    hub->adReward(lootName, count, random);
}

} // namespace

void PlatformServices::showGoogleRewardAd() {
    logEvent("GoogleRewardCaptcha");
    if (!backend().showRewardedAd) {
        engine::Log::warning("no rewarded advert service");
        showTapjoyPlacement("DeathFS");
        return;
    }
    logEvent("GoogleRewardShow");
    backend().showRewardedAd(
        [](std::string type, std::int32_t amount) {
            logEvent("GoogleRewardDone");
            claimReward(type, amount, engine::Engine::current().random().range(1, 10000));
        },
        [] { showTapjoyPlacement("DeathFS"); });
}

void PlatformServices::showTapjoyPlacement(std::string_view placement) {
    logEvent("TapJoy");
    if (backend().showOfferWall) backend().showOfferWall(placement, playerName());
}

void PlatformServices::showSurveys() {
    logEvent("InBrain");
    if (backend().showSurveys) backend().showSurveys(playerName());
}

} // namespace game
