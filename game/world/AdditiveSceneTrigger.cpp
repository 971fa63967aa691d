/*
 * Streams scenes in and out as the local player enters a trigger, then records the trigger's scene
 * as the player's current block. The list of names is built on first use and kept for later
 * entries.
 */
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

void AdditiveSceneTrigger::PopulateVisibleSceneNames() {
    // With useSceneNames set, the list is used as it was supplied.
    if (useSceneNames) return;
    visibleSceneNames.clear();
    for (const std::string& name : visibleScenes)
        if (SceneControllerSettingsHolder::isManagedScene(name)) visibleSceneNames.push_back(name);
    // Added without the managed-scene test, so a list built here is never empty.
    visibleSceneNames.push_back(ownSceneName());
    visibleSceneNamesPopulated = true;
}

void AdditiveSceneTrigger::onTriggerEnter(engine::Collider& other) {
    // Other players' characters and NPCs are not tagged "Player": only the local player streams the town.
    if (ownSceneName() == OUT_DOOR || other.gameObject().tag() != PLAYER_TAG) return;
    if (!visibleSceneNamesPopulated || visibleSceneNames.empty()) PopulateVisibleSceneNames();
    if (SceneController* controller = SceneController::control.get()) {
        for (const std::string& name : visibleSceneNames) controller->loadAdditiveScene(name);
        // Loading comes first, and the same list is then passed on for unloading.
        controller->UnloadAllScenes(visibleSceneNames);
    }
    // Written before setBlockScene, which is given no name itself.
    PlayerAttackComponent::currentBlockScene = ownSceneName();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->setBlockScene();
}

} // namespace game
