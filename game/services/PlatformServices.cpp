/*
 * Starts the platform services for a run and turns game event names into analytics events and
 * server tracking. Start-up makes the phone ready first, then the adverts unless this is the
 * Amazon build, then copies a remote setting into the preferences and connects the offer wall. An
 * event name passes one filter before it goes to either receiver, and only the analytics side
 * waits for a ready flag.
 */
#include "services/PlatformServices.h"

#include "services/AdvertComponents.h"

#include "core/RemoteContent.h"
#include "core/StartupScenes.h"
#include "core/ZELUtil.h"
#include "ui/ConfirmationUI.h"
#include "ui/PopupHandle.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/NetworkCore.h"
#include "phone/Phone.h"

#include <optional>

namespace game {

namespace {
engine::Ref<NetworkCore> trackingHub;
std::shared_ptr<PlatformServices::ExpansionFiles> expansion;
int inits = 0;

class InstalledExpansionFiles : public PlatformServices::ExpansionFiles {
public:
    std::string expansionFilePath() override { return engine::Engine::current().device().streamingAssetsPath; }
    // Gives a path without looking at the disk, so with this implementation callers never meet the
    // missing-file case.
    std::optional<std::string> mainExpansionFilePath() override { return expansionFilePath() + "/main.obb"; }
    void fetch() override {}
};
} // namespace

std::shared_ptr<PlatformServices::ExpansionFiles> PlatformServices::expansionFiles() {
    // Built on first use, so files set earlier through setExpansionFiles are kept; setting null
    // brings this default back at the next call.
    if (!expansion) expansion = std::make_shared<InstalledExpansionFiles>();
    return expansion;
}

void PlatformServices::setExpansionFiles(std::shared_ptr<ExpansionFiles> files) { expansion = std::move(files); }

void PlatformServices::init() {
    ++inits;
    initReview();
    const auto config = ZELUtil::getDevConfig();
    // A missing config counts as the default build, so adverts start then too.
    if (!(config && config->isAmazonVersion)) {
        const int edition = isVrkEdition() ? 0 : 1;
        initAdverts(INTERSTITIAL_UNITS[edition]);
        // An ad-free account makes initAdverts return early, but the rewarded advert is still
        // created, because showGoogleRewardAd does not ask isAdFree.
        rewardedAd = phone().adverts().createRewarded(std::string(REWARDED_UNITS[edition]));
        // The new advert object has none of the handlers the last one had.
        rewardedHandlersHooked = false;
    }
    // Without a remote value the preference is left alone, so one stored by an earlier start
    // stays.
    if (auto nmz = RemoteContent::getConfigString("nmz"))
        engine::Engine::current().prefs().setString("nmz", *nmz);
    initOfferWall();
}

int PlatformServices::initCount() { return inits; }

void PlatformServices::exitGame(std::string_view, std::string_view) {
    if (!ZELUtil::isNoScreenOpen()) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(std::string("Exit the game?"), [] { engine::Engine::current().quit(); }, nullptr);
    engine::Engine& e = engine::Engine::current();
    if (e.device().isEditor) {
        isQuitting = true;
        if (engine::Scene* scene = e.scenes().activeScene())
            for (engine::GameObject* root : scene->rootObjects()) e.destroy(root);
    }
}

void PlatformServices::setTrackingHub(NetworkCore* hub) { trackingHub = hub; }
NetworkCore* PlatformServices::getTrackingHub() { return trackingHub.get(); }

std::string PlatformServices::eventName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        // Only the plain blank is dropped, not tabs: "Shop Open.v2" becomes "ShopOpen_v2".
        if (c == ' ')
            continue;
        out.push_back(c == '.' ? '_' : c);
    }
    return out;
}

void PlatformServices::logEvent(std::string_view name) { logEvent(name, true); }

void PlatformServices::logEvent(std::string_view name, bool alsoToServer) {
    const std::string event = eventName(name);
    if (analyticsReady) {
        try {
            phone().analytics().logEvent(event);
        } catch (const std::exception&) {
            // the analytics service's failures stay with it
        }
    }
    // Stands outside the analytics block, so the server gets the event even when analytics is not
    // ready or has thrown.
    if (alsoToServer)
        trackOnServer(event);
}

void PlatformServices::onInstallIds(std::string_view ids) {
    if (!ids.empty())
        logEvent("confirmGI");
}

void PlatformServices::resetRun() {
    expansion.reset();
    inits = 0;
    isQuitting = false;
    // The advert, offer and phone state sits in unnamed namespaces of other files, so each of
    // those files clears its own.
    Init::resetRun();
    resetAdvertRun();
    resetOfferRun();
    resetPhoneRun();
}

} // namespace game
