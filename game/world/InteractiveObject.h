#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "world/Interactor.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class InteractionUI;

// One action of an interactive object: a component on the object or below it, offered under its label.
class Interaction : public ZELObject {
public:
    std::string label;
    // Performs the action for the interactor.
    virtual void beInteractedBy(Interactor& interactor) = 0;

protected:
    template <class T>
    static void describeInteraction(engine::Schema<T>& s) {
        s.field("label", &Interaction::label);
    }
};

// An object that offers a menu of actions.
class InteractiveObject : public ZELObject {
public:
    // Replays another player's networked action on the object; the actions come with the world interactions.
    virtual void beInteractedByViaNetwork(const std::string& action, Interactor& interactor) {
        lastNetworkAction = action;
        lastNetworkInteractor = engine::Ref<Interactor>(&interactor);
    }
    std::string lastNetworkAction;
    engine::Ref<Interactor> lastNetworkInteractor;

    // The action of that label among the object's interactions, none when it has no such action.
    Interaction* findInteraction(std::string_view label) const;

    // Actions run when the object is destroyed; an entry can be taken out again by its id.
    using ActionId = int;
    ActionId addOnDestroy(std::function<void()> action);
    void removeOnDestroy(ActionId id);
    std::size_t onDestroyCount() const { return onDestroyActions.size(); }
    // The object's own handler that hides the menu open on it, while registered.
    void registerMenuHider(InteractionUI& menu);
    void removeMenuHider();
    bool hasMenuHider() const { return menuHider.has_value(); }

    void onDestroy() override;

private:
    std::vector<std::pair<ActionId, std::function<void()>>> onDestroyActions;
    ActionId nextActionId = 1;
    std::optional<ActionId> menuHider;
};

} // namespace game
