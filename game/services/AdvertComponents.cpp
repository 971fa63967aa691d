/*
 * Start-up components for adverts and phone settings: one removes its own object when the remote
 * flag is off, the other applies language and sleep settings and then requests an interstitial.
 * That advert is static, created at the first request and reused until resetRun() drops it.
 */
#include "services/AdvertComponents.h"

#include "core/RemoteContent.h"
#include "core/StartupScenes.h"
#include "engine/Engine.h"
#include "engine/world/Quality.h"
#include "l10n/Localization.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"

namespace game {

void NativeAd::start() {
    if (!RemoteContent::getConfigBool("nativeAd")) engine().destroy(&gameObject());
}

const phone::AdRequest& Init::adRequest() {
    static const phone::AdRequest request;
    return request;
}

void Init::start() {
    l10n::Localization::shared().setLanguage(GameInit::languageCodeFor(engine().device().language));
    engine::Screen::setSleepTimeout(engine::Screen::NEVER_SLEEP);
    engine().device().sleepTimeout = engine::Device::NEVER_SLEEP;
    requestInterstitial();
}

void Init::requestInterstitial() {
    if (!interstitialAd) {
        interstitialAd = PlatformServices::phone().adverts().createInterstitial(std::string(UNIT));
        // Reads the static pointer and captures nothing, so a load that ends after resetRun()
        // shows nothing.
        interstitialAd->onAdLoaded = [] {
            if (interstitialAd) interstitialAd->show();
        };
        interstitialAd->onAdFailedToLoad = [](const phone::AdError&) {};
    }
    interstitialAd->loadAd(adRequest());
}

void Init::resetRun() { interstitialAd.reset(); }

void registerServicesTypes() {
    // The static initialiser runs once, so repeated calls register each type a single time.
    static const bool once = [] {
        engine::ComponentTypes::add<NativeAd>("NativeAd");
        engine::ComponentTypes::add<Init>("Init");
        return true;
    }();
    (void)once;
}

} // namespace game
