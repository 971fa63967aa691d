#include "player/PlayerAttackComponent.h"

#include "core/LevelLoader.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "world/interaction/Interactor.h"

#include "engine/Log.h"

namespace game {

bool PlayerAttackComponent::gotoLevel(bool goOnline, const std::string& level) {
    // A held seat is left here: a character under a seat of this scene would go with the scene.
    if (PlayerInteractor* who = interactor.get(); who && who->isInteracting()) who->exitInteractionMode();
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
