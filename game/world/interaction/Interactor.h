#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace engine {
class Transform;
}

namespace game {

class Interaction;
class InteractionUI;
class InteractiveObject;

// The character side of an interaction: the action it holds and where it stood before.
class Interactor : public ZELObject {
public:
    std::optional<std::string> currentAction;
    engine::Ref<Interaction> currentInteraction;
    engine::Ref<InteractiveObject> currentObject;
    // Where the character stood (one unit higher) and how it was turned when it took the action.
    glm::vec3 originalPosition{0.0f};
    glm::quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool destroyed = false;

    virtual bool isLocalPlayer() const { return false; }
    virtual void enterInteractionMode(const std::string& action, Interaction& interaction, InteractiveObject& object);
    virtual void exitInteractionMode();

    bool isInteracting() const { return currentAction.has_value(); }
    Interaction* getCurrentInteraction() const;
    const std::optional<std::string>& getCurrentAction() const { return currentAction; }
    // The transform that carries the character around (the character root above the local player).
    engine::Transform& characterTransform() const;

    void onEnable() override { destroyed = false; }
    void onDestroy() override;
};

// The local player's interactor: the menu's exit button, the player's controls and the room's "itr".
class PlayerInteractor : public Interactor {
public:
    static constexpr float CONTROLS_BACK_SECONDS = 0.5f;

    // The local player's menu; the menu sets it at its creation.
    engine::Ref<InteractionUI> interactiveObjectUI;
    // The menu, found or made from its template when none is set yet.
    InteractionUI* getInteractiveObjectUI();

    bool isLocalPlayer() const override { return true; }
    void enterInteractionMode(const std::string& action, Interaction& interaction, InteractiveObject& object) override;
    void exitInteractionMode() override;
    // After a room join the room hears of the held action again.
    void announceInteraction();

    // The player's fighter on the same object knows its interactor.
    void awake() override;
};

} // namespace game
