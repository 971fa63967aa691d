/*
 * Loads one app-open advert at a time, shows it on request and loads the next once it is closed or
 * fails to present. Load results and advert events come back through callbacks into the single
 * instance. While the advert scene is active, a failed load, a failed presentation or a presented
 * advert also sets the flag that lets the main menu load.
 */
#include "services/AppOpenAdManager.h"

#include "core/RemoteContent.h"
#include "core/StartupScenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"

#include <fmt/format.h>

namespace game {

namespace {
bool inAdvertScene() {
    engine::Scene* scene = engine::Engine::current().scenes().activeScene();
    return scene && scene->name() == GameInitAd::SCENE;
}
} // namespace

AppOpenAdManager& AppOpenAdManager::getInstance() {
    if (!instance) {
        instance = std::make_unique<AppOpenAdManager>();
        // The unit is chosen only when the instance is created; resetRun() restores the default so
        // that the next creation chooses afresh.
        if (PlatformServices::isVrkEdition()) adUnitId = std::string(VRK_UNIT);
    }
    return *instance;
}

void AppOpenAdManager::resetRun() {
    instance.reset();
    adUnitId = std::string(OTHER_UNIT);
}

void AppOpenAdManager::loadAd() {
    engine::Log::error("Appopen LoadAd called");
    PlatformServices::phone().adverts().loadAppOpen(
        adUnitId, phone::ScreenOrientation::LandscapeLeft, phone::AdRequest{},
        [this](std::shared_ptr<phone::AppOpenAd> ad, std::optional<phone::AdError> error) {
            // A result for a manager of an earlier run goes nowhere.
            if (instance.get() == this) onLoadResult(std::move(ad), error);
        });
}

void AppOpenAdManager::onLoadResult(std::shared_ptr<phone::AppOpenAd> ad, const std::optional<phone::AdError>& error) {
    if (error || !ad) {
        engine::Log::error("Appopen Failed to load the ad: " + (error ? error->message : std::string()));
        releaseAdvertScene();
        return;
    }
    engine::Log::error("Appopen Ad Loaded");
    loadedAd = std::move(ad);
    loadTime = std::chrono::system_clock::now();
    // The order matters: the advert is shown only if the flag is on and the advert scene is still
    // active, and the interstitial is loaded only when that showing was refused.
    if (RemoteContent::getConfigBool("AppOpen1") && inAdvertScene() && !showAdIfAvailable())
        PlatformServices::loadInterstitial();
}

bool AppOpenAdManager::isAdAvailable() const {
    if (!loadedAd) return false;
    // Hours are counted with fractions, so 90 minutes is 1.5. An advert exactly MAX_AGE_HOURS old
    // already counts as too old.
    const double hours = std::chrono::duration<double, std::ratio<3600>>(std::chrono::system_clock::now() - loadTime).count();
    return hours < MAX_AGE_HOURS;
}

bool AppOpenAdManager::showAdIfAvailable() {
    // An advert past its age is never shown again: drop it and load a fresh one.
    if (loadedAd && !isShowingAd && !isAdAvailable()) {
        loadedAd.reset();
        // Unless the load answers at once, the checks below still find no advert and this call
        // returns false.
        loadAd();
    }
    if (!isAdAvailable() || isShowingAd) {
        engine::Log::error("Appopen ShowAdIfAvailable==false");
        return false;
    }
    phone::AppOpenAd& ad = *loadedAd;
    // The handlers are set before show() so that no event of this showing is missed.
    ad.onAdFullScreenContentClosed = [this] { onAdDismissed(); };
    ad.onAdFullScreenContentFailed = [this](const phone::AdError& e) { onAdFailedToPresent(e); };
    ad.onAdDidPresentFullScreenContent = [this] { onAdPresented(); };
    ad.onAdImpressionRecorded = [this] { onAdImpression(); };
    ad.onAdPaid = [this](const phone::AdValue& v) { onAdPaid(v); };
    ad.show();
    engine::Log::error("Appopen ShowAdIfAvailable==true");
    // True means that showing was requested. isShowingAd is set only when the presented event
    // arrives, and a failure can still follow.
    return true;
}

void AppOpenAdManager::onAdDismissed() {
    engine::Log::error("Appopen Closed app open ad");
    isShowingAd = false;
    // A shown advert is used up, so it is dropped and its successor loaded right away.
    loadedAd.reset();
    loadAd();
}

void AppOpenAdManager::onAdFailedToPresent(const phone::AdError& error) {
    engine::Log::error("Appopen Failed to present the ad: " + error.message);
    loadedAd.reset();
    loadAd();
    releaseAdvertScene();
}

void AppOpenAdManager::onAdPresented() {
    engine::Log::error("Appopen Displayed app open ad");
    isShowingAd = true;
    releaseAdvertScene();
}

void AppOpenAdManager::onAdImpression() { engine::Log::error("Appopen Recorded ad impression"); }

void AppOpenAdManager::onAdPaid(const phone::AdValue& value) {
    engine::Log::error(fmt::format("Appopen Received paid event. (currency: {0}, value: {1}", value.currencyCode, value.value));
}

void AppOpenAdManager::releaseAdvertScene() {
    // Adverts shown in other scenes leave the flag untouched.
    if (inAdvertScene()) GameInitAd::isLoadMainMenu = true;
}

} // namespace game
