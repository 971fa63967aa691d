/*
 * Keeps what a character holds and where it stood, and ties that record to the object's occupancy.
 * Entering fills the fields and then occupies the action; leaving releases the action and then
 * clears the fields. The local player's variant wraps both steps with the exit button, the control
 * locks and the network state. Interactions read the saved position and rotation when they put the
 * character back.
 */
#include "world/interaction/Interactor.h"

#include "world/interaction/InteractionUI.h"
#include "world/interaction/InteractiveObject.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

namespace game {

// ---- Interactor

Interaction* Interactor::getCurrentInteraction() const { return currentInteraction.get(); }

engine::Transform& Interactor::characterTransform() const {
    if (auto* fighter = getComponent<AttackComponent>()) return fighter->getMyTransformForMoving();
    return transform();
}

void Interactor::enterInteractionMode(const std::string& action, Interaction& interaction, InteractiveObject& object) {
    engine::Transform& body = characterTransform();
    // Position is taken in world space, so a body at (2, 0, 3) is saved as (2, 1, 3).
    originalPosition = body.position() + glm::vec3(0.0f, 1.0f, 0.0f);
    // Rotation is local, so it gives the same facing only under an equally turned parent;
    // restoring it must come after reparenting.
    originalRotation = body.localRotation();
    currentAction = action;
    currentInteraction = engine::Ref<Interaction>(&interaction);
    currentObject = engine::Ref<InteractiveObject>(&object);
    // Occupying comes last, so whatever it triggers finds the interactor's fields already filled.
    object.setActionOccupiedBy(action, this);
}

void Interactor::exitInteractionMode() {
    InteractiveObject* object = currentObject.get();
    if (!object) {
        // An object gone without releasing (its scene unloaded) holds nothing any more.
        currentAction.reset();
        currentInteraction.reset();
        return;
    }
    // The release runs the interaction's way back while these fields still tell what was held.
    if (currentAction) object->setActionOccupiedBy(*currentAction, nullptr);
    currentAction.reset();
    currentInteraction.reset();
    currentObject.reset();
}

void Interactor::onDestroy() {
    // Set before the exit, so code run by the release can tell that this holder is going away.
    destroyed = true;
    if (isInteracting()) exitInteractionMode();
}

// ---- PlayerInteractor

void PlayerInteractor::awake() {
    if (auto* player = getComponent<PlayerAttackComponent>()) player->interactor = engine::Ref<PlayerInteractor>(this);
}

InteractionUI* PlayerInteractor::getInteractiveObjectUI() {
    if (!interactiveObjectUI) {
        if (auto* menu = ZELUtil::findOrCreate<InteractionUI>()) {
            // A menu that already has an interactor keeps it.
            if (!menu->interactor) menu->interactor = engine::Ref<PlayerInteractor>(this);
            interactiveObjectUI = engine::Ref<InteractionUI>(menu);
        }
    }
    return interactiveObjectUI.get();
}

void PlayerInteractor::enterInteractionMode(const std::string& action, Interaction& interaction,
                                            InteractiveObject& object) {
    Interactor::enterInteractionMode(action, interaction, object);
    // Reads the reference directly, as the getter would create a menu merely to show its button.
    if (InteractionUI* menu = interactiveObjectUI.get()) menu->setExitButtonVisible(true);
    if (interaction.disableControls) ZELUtil::setPlayerControlsEnabled(false);
    if (interaction.disableMovementOnly) ZELUtil::setPlayerWalkControlEnabled(false);
}

void PlayerInteractor::exitInteractionMode() {
    // A repeated exit stops here, so it neither clears the room's state again nor schedules
    // another return of the controls.
    if (!isInteracting()) return;
    if (InteractionUI* menu = interactiveObjectUI.get()) menu->setExitButtonVisible(false);
    auto* player = getComponent<PlayerAttackComponent>();
    if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->clearInteraction();
    // Must be read before the base exit, which resets the current interaction.
    if (Interaction* interaction = getCurrentInteraction()) {
        ZELUtil* util = ZELUtil::instance.get();
        if (interaction->disableControls && util)
            util->invokeLater([] { ZELUtil::setPlayerControlsEnabled(true); }, CONTROLS_BACK_SECONDS);
        if (interaction->disableMovementOnly && util)
            util->invokeLater([] { ZELUtil::setPlayerWalkControlEnabled(true); }, CONTROLS_BACK_SECONDS);
    }
    Interactor::exitInteractionMode();
}

void PlayerInteractor::announceInteraction() {
    InteractiveObject* object = currentObject.get();
    if (!currentAction || !object) return;
    auto* player = getComponent<PlayerAttackComponent>();
    if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr)
        hub->setInteraction(object->gameObject().name(), *currentAction);
}

} // namespace game
