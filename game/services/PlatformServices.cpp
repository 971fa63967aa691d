#include "services/PlatformServices.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/NetworkCore.h"

#include <optional>

namespace game {

namespace {
std::optional<double> lastMinuteGate;
engine::Ref<NetworkCore> trackingHub;
} // namespace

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

void PlatformServices::logEvent(std::string_view name) {
    if (backend().logAnalyticsEvent)
        backend().logAnalyticsEvent(eventName(name));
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

void PlatformServices::resetRun() { lastMinuteGate.reset(); }

} // namespace game
