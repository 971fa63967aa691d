#pragma once
// Objects of the world that offer actions, the components that perform them, and the marks that tell an
// action where to put a character.

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Schema.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class InteractionUI;
class Interactor;
class PlayerInteractor;

// Performs the actions of an interactive object that its menu lists name by this component's type name.
class Interaction : public ZELObject {
public:
    // While the local player holds an action of this kind its touch controls are off (or only walking).
    bool disableControls = true;
    bool disableMovementOnly = false;

    // The action as listed in the object's menu options.
    virtual void beInteractedBy(const std::string& action, Interactor& interactor) = 0;
    // The interactor's action was released while the interactor lives: put the character back.
    virtual void resumeInteractor(Interactor& interactor) { (void)interactor; }
    // Announced to the room and replayed from it.
    virtual bool isNetworked() const { return false; }

    // The child of that name or path, else the first spot mark of that name below the object.
    engine::Transform* getSpot(std::string_view name) const;

protected:
    template <class T>
    static void describeInteraction(engine::Schema<T>& s) {
        s.field("disableControls", &Interaction::disableControls)
            .field("disableMovementOnly", &Interaction::disableMovementOnly);
    }
};

// A named place under an interactive object (a seat, a landing point); it only marks.
class InteractiveObjectSpot : public ZELObject {
public:
    void start() override { setEnabled(false); }
};

// An object that offers a menu of actions; the local player opens it by touching the object.
class InteractiveObject : public ZELObject {
public:
    static constexpr const char* INTERACTIVE_OBJ = "InteractiveObj";
    static constexpr float MENU_WATCH_SECONDS = 0.1f;
    static constexpr float MENU_CLOSE_DISTANCE = 3.0f;

    // Run at contact instead of opening the menu; blank: the menu.
    std::string autoInteract;
    // The action names (also the menu labels) and, at the same index, the type names of the components
    // of this object that perform them.
    std::vector<std::string> menuOptions;
    std::vector<std::string> menuOptionsInteractions;
    bool destroyed = false;
    engine::Transform* cachedTransform = nullptr;
    bool canChangeHome = false;
    // The holder of each held action, and the destroy listener that makes it leave; same keys always.
    std::map<std::string, engine::Ref<Interactor>, std::less<>> actionOccupants;
    using ListenerId = int;
    std::map<std::string, ListenerId, std::less<>> releaseCallbacks;

    virtual std::vector<std::string> getActions() { return getMenuOptions(); }
    virtual const std::vector<std::string>& getActionInteractions() { return menuOptionsInteractions; }
    virtual std::vector<std::string> getMenuOptions() { return menuOptions; }
    // Runs the action without any occupancy check.
    virtual void beInteractedBy(const std::string& action, Interactor& interactor);
    virtual void resumeInteractor(Interactor& interactor);

    Interaction* getInteraction(std::string_view action);
    // The local player's choice from the menu; false when the action is held by someone.
    bool beInteractedByViaUI(const std::string& action, PlayerInteractor& interactor);
    // Another player's action replayed; only networked actions run.
    void beInteractedByViaNetwork(const std::string& action, Interactor& interactor);
    // Occupies the action for the interactor, or with none releases it.
    void setActionOccupiedBy(const std::string& action, Interactor* interactor);
    Interactor* occupantOf(std::string_view action) const;
    // Opens this object's menu for the local player.
    void showInteractionGui(PlayerInteractor& interactor);

    // Run once when the object is destroyed; an entry can be taken out again by its id.
    ListenerId addDestroyListener(std::function<void()> listener);
    void removeDestroyListener(ListenerId id);
    std::size_t destroyListenerCount() const { return destroyListeners.size(); }
    // The listener that hides the local player's menu opened on this object.
    void registerMenuHider(InteractionUI& menu);
    void removeMenuHider();
    bool hasMenuHider() const { return menuHider.has_value(); }

    void awake() override;
    void onEnable() override { destroyed = false; }
    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Schema<InteractiveObject>& s) {
        s.field("autoInteract", &InteractiveObject::autoInteract)
            .field("menuOptions", &InteractiveObject::menuOptions)
            .field("menuOptionsInteractions", &InteractiveObject::menuOptionsInteractions);
    }

private:
    engine::Routine watchMenuDistance(engine::Ref<InteractionUI> menu);
    std::vector<std::pair<ListenerId, std::function<void()>>> destroyListeners;
    ListenerId nextListenerId = 1;
    std::optional<ListenerId> menuHider;
};

// The interactive object of a character.
class CharacterInteraction : public InteractiveObject {
public:
    static void describe(engine::Schema<CharacterInteraction>& s) { s.inherit<InteractiveObject>(); }
};

// Registers the interaction components with the engine's type registry (templates name them).
void registerInteractionTypes();

} // namespace game
