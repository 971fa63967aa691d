#include "services/PlatformServices.h"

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
std::optional<double> lastMinuteGate;
engine::Ref<NetworkCore> trackingHub;
std::shared_ptr<PlatformServices::ExpansionFiles> expansion;
int inits = 0;
PlatformServices::StartAdvert startAdvert;

class InstalledExpansionFiles : public PlatformServices::ExpansionFiles {
public:
    std::string expansionFilePath() override { return engine::Engine::current().device().streamingAssetsPath; }
    std::optional<std::string> mainExpansionFilePath() override { return expansionFilePath() + "/main.obb"; }
    void fetch() override {}
};
} // namespace

std::shared_ptr<PlatformServices::ExpansionFiles> PlatformServices::expansionFiles() {
    if (!expansion) expansion = std::make_shared<InstalledExpansionFiles>();
    return expansion;
}

void PlatformServices::setExpansionFiles(std::shared_ptr<ExpansionFiles> files) { expansion = std::move(files); }

void PlatformServices::init() {
    ++inits;
    if (auto nmz = RemoteContent::getConfigString("nmz"))
        engine::Engine::current().prefs().setString("nmz", *nmz);
    if (isAdFree()) {
        engine::Engine::current().scenes().loadScene(GameInitAd::MAIN_MENU);
        return;
    }
    const auto config = ZELUtil::getDevConfig();
    // The Amazon build and a build without an advert service have no start advert to wait for.
    if ((config && config->isAmazonVersion) || !startAdvert) {
        GameInitAd::isLoadMainMenu = true;
        return;
    }
    // The advert's callbacks only raise the flag; the advert scene's frame does the scene change.
    startAdvert([] { GameInitAd::isLoadMainMenu = true; });
}

void PlatformServices::setStartAdvert(StartAdvert advert) { startAdvert = std::move(advert); }

int PlatformServices::initCount() { return inits; }

void PlatformServices::exitGame(std::string_view title, std::string_view text) {
    if (!ZELUtil::isNoScreenOpen()) return;  // the interaction menu does not count
    // The platform's own dialog: it shows at once, also while the game holds input back (the first scenes).
    auto* box = ZELUtil::findOrCreate<ConfirmationUI>();
    if (!box) return;
    box->show({std::string(text)}, [] { engine::Engine::current().quit(); }, nullptr);
    box->setTitle(std::string(title));
}

void PlatformServices::setTrackingHub(NetworkCore* hub) { trackingHub = hub; }
NetworkCore* PlatformServices::getTrackingHub() { return trackingHub.get(); }

PlatformServices::Backend& PlatformServices::backend() {
    static Backend b;
    return b;
}

void PlatformServices::setBackend(Backend b) { backend() = std::move(b); }

std::string PlatformServices::eventName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ')
            continue;
        out.push_back(c == '.' ? '_' : c);
    }
    return out;
}

void PlatformServices::logEvent(std::string_view name) { logEvent(name, true); }

void PlatformServices::logEvent(std::string_view name, bool alsoToServer) {
    const std::string event = eventName(name);
    if (backend().logAnalyticsEvent)
        backend().logAnalyticsEvent(event);
    if (analyticsReady) {
        try {
            phone().analytics().logEvent(event);
        } catch (const std::exception&) {
            // the analytics service's failures stay with it
        }
    }
    if (alsoToServer)
        trackOnServer(event);
}

void PlatformServices::onInstallIds(std::string_view ids) {
    if (!ids.empty())
        logEvent("confirmGI");
}

void PlatformServices::showFullScreenAd() {
    if (backend().showFullScreenAd)
        backend().showFullScreenAd();
}

void PlatformServices::tickMinuteGate(bool flag) {
    const auto config = ZELUtil::getDevConfig();
    if ((config && config->isAmazonVersion) || !flag || !NetworkCore::isLoggedIn || isAdFree())
        return;
    const double now = engine::Engine::current().realtimeSinceStartup();
    if (lastMinuteGate && now - *lastMinuteGate < 60)
        return;
    lastMinuteGate = now;
}

double PlatformServices::lastMinuteGateTime() { return lastMinuteGate.value_or(-1.0); }

bool PlatformServices::isAdFree() {
    engine::Engine* e = engine::Engine::currentOrNull();
    return e && e->prefs().getString("nn") == "24";
}

void PlatformServices::resetRun() {
    lastMinuteGate.reset();
    expansion.reset();
    startAdvert = nullptr;
    inits = 0;
    resetPhoneRun();
}

} // namespace game
