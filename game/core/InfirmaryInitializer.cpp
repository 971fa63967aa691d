#include "core/InfirmaryInitializer.h"

#include "engine/Engine.h"

namespace game {

bool InfirmaryInitializer::isHomeBaseScene(std::string_view scene) {
    if (scene.empty()) return false;
    return scene.substr(0, HOME_BASE_SCENE.size()) == HOME_BASE_SCENE;
}

bool InfirmaryInitializer::isInHomeBase() {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene && isHomeBaseScene(scene->name());
}

void InfirmaryInitializer::start() {
    QuestInitializer::start();
    cameFromCharacterRoom = false;
}

} // namespace game
