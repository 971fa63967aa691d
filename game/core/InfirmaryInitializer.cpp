#include "core/InfirmaryInitializer.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/world/Physics.h"

namespace game {

bool InfirmaryInitializer::isHomeBaseScene(std::string_view scene) {
    // Before sign-in names a home base, no scene is one (an empty prefix would match every scene).
    if (scene.empty() || HOME_BASE_SCENE.empty()) return false;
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
    if (PlayerAttackComponent* player = ZELUtil::getPlayer()) revive(*player);
}

void InfirmaryInitializer::revive(PlayerAttackComponent& player) {
    if (!player.isDead && player.getLife() > 0) return;
    player.isDead = false;
    player.resetDeathAnim();
    if (engine::Collider* body = player.getBodyCollider()) body->setEnabled(true);
    if (auto* rb = player.getComponent<engine::Rigidbody>()) rb->setUseGravity(true);
    player.updateLife(player.getMaxLife());
}

} // namespace game
