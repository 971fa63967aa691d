#include "player/PlayerAttackComponent.h"

#include "core/LevelLoader.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"

#include "engine/Log.h"

namespace game {

bool PlayerAttackComponent::gotoLevel(bool goOnline, const std::string& level) {
    if (GameStart::enableNetworking) {
        GameStart::disableNetworking();
        if (NetworkCore* hub = getNetworkCore()) hub->disconnect();
    }
    if (goOnline) GameStart::setOnlineMap(level);
    return gotoLevel(level);
}

bool PlayerAttackComponent::gotoLevel(const std::string& level) {
    if (NetworkCore::loadLevel) {
        NetworkCore::loadLevel(level);
    } else if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) {
        loader->loadLevel(level);
    } else {
        engine::Log::error("no level loader to load " + level);
    }
    return true;
}

} // namespace game
