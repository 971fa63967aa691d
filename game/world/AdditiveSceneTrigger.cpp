#include "world/AdditiveSceneTrigger.h"

#include "core/SceneController.h"
#include "core/ZELUtil.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/world/Physics.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

namespace game {

const std::string& AdditiveSceneTrigger::ownSceneName() const {
    static const std::string none;
    engine::Scene* scene = gameObject().scene();
    return scene ? scene->name() : none;
}

std::vector<std::string> AdditiveSceneTrigger::visibleScenes() const {
    std::vector<std::string> out;
    for (const std::string& name : visibleSceneNames)
        if (SceneControllerSettingsHolder::isManagedScene(name)) out.push_back(name);
    out.push_back(ownSceneName());
    return out;
}

void AdditiveSceneTrigger::enter(PlayerAttackComponent* player) {
    const auto visible = visibleScenes();
    if (SceneController* controller = SceneController::control.get()) {
        for (const std::string& name : visible) controller->loadAdditiveScene(name);
        controller->UnloadAllScenes(visible);
    }
    PlayerAttackComponent::currentBlockScene = ownSceneName();
    if (!player) player = ZELUtil::getPlayer(true);
    if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->setBlockScene();
}

void AdditiveSceneTrigger::onTriggerEnter(engine::Collider& other) {
    // Only the local player streams the world; other players' characters carry no player fighter.
    if (other.gameObject().tag() != "Player") return;
    if (auto* player = other.getComponentInParent<PlayerAttackComponent>()) enter(player);
}

} // namespace game
