#include "core/InfirmaryInitializer.h"

namespace game {

bool InfirmaryInitializer::isHomeBaseScene(std::string_view scene) {
    if (scene.empty()) return false;
    return scene.substr(0, HOME_BASE_SCENE.size()) == HOME_BASE_SCENE;
}

void InfirmaryInitializer::start() {
    QuestInitializer::start();
    cameFromCharacterRoom = false;
}

} // namespace game
