#include "services/PlatformServices.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <optional>

namespace game {

namespace {
std::optional<double> lastMinuteGate;
} // namespace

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
    if (!flag || (config && config->isAmazonVersion))
        return;
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e)
        return;
    const double now = e->realtimeSinceStartup();
    if (lastMinuteGate && now - *lastMinuteGate < 60)
        return;
    lastMinuteGate = now;
}

} // namespace game
