// Full-screen adverts on the default build: the start-up interstitial, the app-open advert, the advert the
// server's settings choose, and the rewarded advert whose reward the server grants.

#include "services/PlatformServices.h"

#include "core/RemoteContent.h"
#include "core/StartupScenes.h"
#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "phone/Phone.h"
#include "player/PlayerAttackComponent.h"
#include "services/AppOpenAdManager.h"

#include <array>
#include <cmath>

namespace game {

namespace {

// The scene that was loaded when the adverts started; their handlers act on it.
std::string rememberedScene;

// No config means false, the same reading that init uses when it decides whether to create
// adverts.
bool isAmazonBuild() {
    const auto config = ZELUtil::getDevConfig();
    return config && config->isAmazonVersion;
}

std::string activeSceneName() {
    engine::Scene* scene = engine::Engine::current().scenes().activeScene();
    return scene ? scene->name() : std::string();
}

// A loaded interstitial is shown at once, so asking for a load is asking for a show. Both handlers
// compare the scene that initAdverts remembered, not the one active when the answer comes. If that
// was the GameInitAd scene, success and failure both set isLoadMainMenu; otherwise a failure asks
// for the offer wall instead.
void hookInterstitial(phone::InterstitialAd& ad) {
    ad.onAdLoaded = [] {
        if (PlatformServices::interstitialAd) PlatformServices::interstitialAd->show();
        if (rememberedScene == GameInitAd::SCENE) GameInitAd::isLoadMainMenu = true;
    };
    ad.onAdFailedToLoad = [](const phone::AdError&) {
        if (rememberedScene == GameInitAd::SCENE) GameInitAd::isLoadMainMenu = true;
        else PlatformServices::showOfferWallPlacement(PlatformServices::OFFER_WALL_FALLBACK);
    };
}

int coinFlip() { return engine::Engine::current().random().range(0, 2); }

constexpr int FIRST_ADVERT_CLAIM_NUMBER = 4;

void hookRewarded(phone::RewardedAd& ad) {
    ad.onAdLoaded = [] {
        // Goes through the static pointer, not the hooked object, so a handler that runs after
        // resetAdvertRun finds null and does nothing.
        if (PlatformServices::rewardedAd && PlatformServices::rewardedAd->isLoaded()) {
            PlatformServices::logEvent("GoogleRewardShow");
            PlatformServices::rewardedAd->show();
        }
    };
    ad.onAdFailedToLoad = [](const phone::AdError&) {
        PlatformServices::showOfferWallPlacement(PlatformServices::OFFER_WALL_FALLBACK);
    };
    ad.onUserEarnedReward = [](const phone::AdReward& reward) {
        PlatformServices::logEvent("GoogleRewardDone");
        // Player and hub are looked up when the reward comes, not when the advert was asked for,
        // since either may have changed meanwhile.
        PlayerAttackComponent* player = ZELUtil::getPlayer();
        NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
        if (!hub) {
            engine::Log::warning("no network hub to claim the advert reward");
            return;
        }
        // Drops the fraction and does not round: 2.9 is claimed as 2.
        const auto amount = static_cast<std::int32_t>(std::trunc(reward.amount));
        // Numbers 1 to 3 name the link and review rewards; an advert's claim never takes one of them.
        hub->adReward(reward.type, amount, engine::Engine::current().random().range(FIRST_ADVERT_CLAIM_NUMBER, 10000));
    };
}

} // namespace

void PlatformServices::initAdverts(std::string_view unitId) {
    // Set before any load starts, because the interstitial's handlers read it when the answer
    // comes.
    rememberedScene = activeSceneName();
    if (isAdFree()) {
        engine::Engine::current().scenes().loadScene(GameInitAd::MAIN_MENU);
        return;
    }
    interstitialAd = phone().adverts().createInterstitial(std::string(unitId));
    hookInterstitial(*interstitialAd);
    // "AppOpen1" loads the app-open advert alone, "AppOpen2" without it loads both, and with
    // neither only the interstitial loads. The interstitial is created and hooked in all three
    // cases, so loadInterstitial can use it later.
    const bool appOpenFirst = RemoteContent::getConfigBool("AppOpen1");
    if (appOpenFirst || RemoteContent::getConfigBool("AppOpen2")) AppOpenAdManager::getInstance().loadAd();
    if (!appOpenFirst) interstitialAd->loadAd(phone::AdRequest{});
}

bool PlatformServices::isAdFree() {
    if (GameStart::isSkipRegistration) return true;
    // Allows for no engine yet; the account then counts as not ad-free unless registration was
    // skipped.
    engine::Engine* e = engine::Engine::currentOrNull();
    return e && e->prefs().getString("nn") == "24";
}

void PlatformServices::loadInterstitial() {
    // No interstitial exists before initAdverts or after a reset, and the call then does nothing.
    if (interstitialAd) interstitialAd->loadAd(phone::AdRequest{});
}

void PlatformServices::showFullScreenAd() {
    static constexpr std::array<std::string_view, 6> TOKENS = {"tj1", "tj2", "tj3", "tj4", "tj5", "tj6"};
    const std::string& settings = GameStart::settingString;
    std::string_view token;
    // The order of TOKENS decides, not the order in the settings: "tj4,tj2" picks "tj2". It is a
    // plain text search, so a longer word that contains a token matches as well.
    for (std::string_view t : TOKENS) {
        if (settings.find(t) != std::string::npos) {
            token = t;
            break;
        }
    }
    if (token == "tj1") {
        showGoogleRewardAd();
    } else if (token == "tj2") {
        if (!AppOpenAdManager::getInstance().showAdIfAvailable()) loadInterstitial();
    } else if (token == "tj3") {
        if (coinFlip() == 0) AppOpenAdManager::getInstance().showAdIfAvailable();
        else loadInterstitial();
    } else if (token == "tj4") {
        loadInterstitial();
    } else if (token == "tj5") {
        if (coinFlip() == 1) loadInterstitial();
        else showOfferWallPlacement(OFFER_WALL_FALLBACK);
    } else if (token.empty()) {
        // Reached only when the settings hold none of the six tokens, so empty settings lead to
        // the offer wall.
        showOfferWallPlacement(OFFER_WALL_FALLBACK);
    }
}

void PlatformServices::showAdIfAllowed() {
    if (!isAdFree()) showFullScreenAd();
}

void PlatformServices::showGoogleRewardAd() {
    logEvent("GoogleRewardCaptcha");
    ComputerUI::testCaptcha([] {
        if (PlayerAttackComponent* player = ZELUtil::getPlayer()) player->playRewardAdEffect();
        if (!rewardedAd) return;   // the alternate-store build has no rewarded advert
        // Hooks once for each advert object: init clears the flag when it creates a new one, and
        // later calls only load again.
        if (!rewardedHandlersHooked) {
            hookRewarded(*rewardedAd);
            rewardedHandlersHooked = true;
        }
        rewardedAd->loadAd(phone::AdRequest{});
    });
}

void PlatformServices::tickMinuteGate(bool flag) {
    if (isAdFree() || isAmazonBuild() || GameStart::loggedInUserName.empty() || !flag) return;
    const double now = engine::Engine::current().timeAsDouble();
    // With the start value 0, a tick at 45 seconds stores nothing, one at 61.5 stores 61.5, and
    // the next to store comes at 121.5 or later.
    if (now - lastMinuteGateTime >= 60) lastMinuteGateTime = now;
}

void PlatformServices::resetAdvertRun() {
    interstitialAd.reset();
    rewardedAd.reset();
    rewardedHandlersHooked = false;
    lastMinuteGateTime = 0;
    rememberedScene.clear();
    AppOpenAdManager::resetRun();
}

} // namespace game
