// The offer wall and the paid surveys: free ways to earn VIP tokens. The services grant through the
// server, which alone decides what each claim is worth.

#include "services/PlatformServices.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "phone/Phone.h"
#include "player/PlayerAttackComponent.h"

namespace game {

namespace {

bool offerWallHooked = false;

std::string playerName() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->nickName : std::string();
}

} // namespace

void PlatformServices::initOfferWall() {
    phone::OfferWall& wall = phone().offerWall();
    // A second start-up of the run connects again but must not show a ready placement twice.
    if (!offerWallHooked) {
        offerWallHooked = true;
        phone::OfferWall::Handlers handlers;
        handlers.onConnected = [] { phone().offerWall().setUserId(playerName()); };
        handlers.onContentReady = [](const std::string& placement) {
            phone().offerWall().setUserId(playerName());
            phone().offerWall().showContent(placement);
        };
        handlers.onRequestFailure = [](const std::string&, const std::string&) { loadInterstitial(); };
        handlers.onVideoError = [](const std::string&, const std::string&) { loadInterstitial(); };
        wall.hook(std::move(handlers));
    }
    wall.connect();
}

void PlatformServices::showOfferWallPlacement(std::string_view placement) {
    logEvent(OFFER_WALL_EVENT);
    phone::OfferWall& wall = phone().offerWall();
    wall.setUserId(playerName());
    wall.requestContent(placement);
}

void PlatformServices::showSurveys() {
    logEvent(SURVEYS_EVENT);
    phone::Surveys& surveys = phone().surveys();
    surveys.setUserId(playerName());
    surveys.show();
}

void PlatformServices::resetOfferRun() { offerWallHooked = false; }

} // namespace game
